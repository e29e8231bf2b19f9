// The top-level loop (title menu, then a sequence of levels) and the
// per-frame loop of a level.
#pragma once

// The program's main routine; never returns. The process ends through
// "Exit to OS" or a start-up failure.
[[noreturn]] void main_loop();

// Plays frames until the level is over or the game returns to the menu.
void run_level_frames();

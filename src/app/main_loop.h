// The top-level loop (title menu, then a sequence of levels) and the
// per-frame loop of a level.
#pragma once

// The program's main routine; never returns. The process ends through
// "Exit to OS" or a start-up failure.
[[noreturn]] void main_loop();

// The settings a new game starts from, set before each visit of the title
// menu; the speed setting is left as the player chose it.
void reset_for_title_menu();

// One pass of the top-level loop: the settings that a new game starts from,
// the title menu, then levels until the game returns to the menu. Returns
// only then ("Exit to OS" ends the process in the menu).
void play_from_title_menu();

// Called by play_from_title_menu after the menu: sets up each level (or
// resumes the loaded game once) and plays it, until quit_to_menu is set;
// the victory sequence follows a cleared level ten.
void play_levels();

// The work of one play frame on the back buffer, without showing it or
// resting: input, the shots, the formation, then the moving objects drawn.
// Returns early, leaving the back buffer unfinished, once quit_to_menu is set.
void play_frame();

// Plays frames until the level is over or the game returns to the menu.
void run_level_frames();

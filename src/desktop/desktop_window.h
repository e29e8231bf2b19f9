// The game's window as the desktop sees it: full screen asked of the window
// manager, the game's own icon, and a prompt end when the display goes away.
#pragma once

// Called once, after the library starts: a lost display connection, or an
// error on a window destroyed from outside, ends the process at once with a
// line on standard error and status 1. Every file the game writes is replaced
// whole, so none is left half written.
void end_on_display_loss();

// Called after every mode set: the window shows the game's icon.
void show_game_icon();

// Called after the mode set for an enlarged full screen, a window the size of
// the desktop: asks the window manager to show it full screen; without one,
// the window already covers the desktop and takes the keyboard.
void ask_for_full_screen();

// Asks the server whether the game's window still exists (a round trip; when
// it has gone, the display loss above ends the game). For the waits where
// nothing is drawn (a drawing's own requests meet the same end); it looks at
// most four times a second.
void check_window_exists();

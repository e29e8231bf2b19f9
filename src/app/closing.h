// Leaving the game for the desktop: "Exit to OS" and the window's close
// button end it the same way, wherever the player is.
#pragma once

// Ends the program as "Exit to OS" does: the saved game emptied, status 0.
[[noreturn]] void exit_to_desktop();

// Called wherever the game shows a picture or waits (the presentation and the
// key waits): ends the program when the window was asked to close, after the
// words set below, if any.
void exit_if_close_asked();

// What must be kept if the window closes now (the name entry keeps the score
// with the name as typed); nullptr for nothing. The function must not show
// anything on the screen.
void keep_before_closing(void (*keep)());

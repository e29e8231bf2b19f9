// The one way the game ends on a failure it cannot play through: a message box
// and exit status 1. Start-up, the loaders of the sprites and the sounds, and
// the display and presentation when a mode cannot be had mid-game use it.
#pragma once

// Shows "<what>\n<detail>\n" through the library's message box and exits with
// status 1. Both texts are passed as arguments, never as a format.
[[noreturn]] void exit_with_message(const char *what, const char *detail);

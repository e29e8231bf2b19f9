// Start-up of the library and of every resource, the palette file, and the
// one way the program reports a failure: a message box and exit status 1.
#pragma once

// Called once, first thing in main_loop.
void init_system();

// Reads the first 1024 bytes of "quasmoor.pal" into game_palette; ends the
// process with a message when the file is missing or shorter.
void load_palette();

// Shows "<what>\n<detail>\n" through the library's message box and exits with
// status 1. Both texts are passed as arguments, never as a format.
[[noreturn]] void fail_startup(const char *what, const char *detail);

// Start-up of the library and of every resource, the palette file and the
// screens' stores; a failure ends the process through exit_with_message.
#pragma once

// Called once, first thing in main_loop.
void init_system();

// Reads the first 1024 bytes of "quasmoor.pal" into game_palette; ends the
// process with a message when the file is missing or shorter.
void load_palette();

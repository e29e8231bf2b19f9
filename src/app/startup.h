// Start-up of the library and of every resource, the palette file and the
// screens' stores; a failure ends the process through exit_with_message.
#pragma once

// Called once, first thing in main_loop, in three steps: the desktop (the
// library, keyboard, timer, the player's keys and pad, sound and the display's
// mode, from the settings file read once), the game's resources (font, back
// buffer, the stores of the pause box and the presentation, palette, sprites
// and sounds), and what every run begins with (the random generator seeded
// from the clock, no saved game).
void init_system();

// Called by main before start-up: --no-sound keeps the sound device closed
// for this run, whatever the settings file's volume.
void set_no_sound_option(bool no_sound);

// Reads the first 1024 bytes of "quasmoor.pal" into game_palette; ends the
// process with a message when the file is missing or shorter.
void load_palette();

// The saved game: "game.sav" holds the game in progress, "dump.scr" a picture
// of the back buffer. Both live only within one run of the program.
#pragma once

#include <cstddef>
#include <cstdint>

// Called by ESC during play: writes both files, each through a temporary file
// renamed into place, so a failed save keeps the previous one whole. Returns
// 0 when saved, otherwise the error that stopped it (for
// write_failure_reason).
int save_game();

// The few words that say why a save failed, from save_game's error.
const char *save_failure_reason(int error);

// Called at start-up, game over, victory and "Exit to OS": leaves both files
// existing and empty. Only plain files are emptied; returns whether both are.
bool clear_saved_game();

// Called by the title menu for "Continue Game": true exactly when "game.sav"
// holds a whole saved game that load_saved_game would accept. Creates an empty
// "game.sav" when there is none, as the menu always has.
bool saved_game_available();

// Called by load_saved_game: reads "game.sav" into a buffer, which should be
// one byte longer than a saved game so that a file that is too long shows as
// such. Returns the number of bytes read, 0 when there is no file.
size_t read_save_file(uint8_t *buffer, size_t capacity);

// Called by load_saved_game: puts the picture "dump.scr" in place of the back
// buffer and returns true; returns false, leaving the back buffer as it was,
// when the picture is missing or not an 8-bit picture of the screen's size.
bool restore_saved_picture();

// Called at start-up: removes the saved game's temporaries left more than a
// day ago by a save that was cut off.
void remove_stale_saved_game_temporaries();

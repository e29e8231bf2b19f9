// The saved game: "game.sav" holds the game in progress, "dump.scr" a picture
// of the back buffer. Both live only within one run of the program.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t SAVED_GAME_SIZE = 5888;

// Called by ESC during play: writes both files, each through a temporary file
// renamed into place, so a failed save keeps the previous one whole.
void save_game();

// Called by "Continue Game": restores the saved fields and the picture, sets
// level_over = 0 and resume_pending = -1. Returns false, changing nothing,
// when "game.sav" is not a whole, valid saved game.
bool load_saved_game();

// Called at start-up, game over, victory and "Exit to OS": leaves both files
// existing and empty.
void clear_saved_game();

// Called by the title menu for "Continue Game": true exactly when "game.sav"
// holds a whole saved game that load_saved_game would accept. Creates an empty
// "game.sav" when there is none, as the menu always has.
bool saved_game_available();

// The loader's checks on the raw bytes of "game.sav": the exact length and
// every value that indexes an array, divides or places a drawing. Safe on
// any input.
bool saved_game_bytes_valid(const uint8_t *bytes, size_t size);

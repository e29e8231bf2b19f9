// Not yet written: minimal stand-ins so that the program links.
#include "app/saved_game.h"

void save_game() {}
bool load_saved_game() { return false; }
void clear_saved_game() {}
bool saved_game_available() { return false; }
bool saved_game_bytes_valid(const uint8_t *, size_t) { return false; }

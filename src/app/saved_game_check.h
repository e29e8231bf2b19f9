// The loader's checks on the raw bytes of "game.sav", made before any of them
// reaches the game state.
#pragma once

#include <cstddef>
#include <cstdint>

// True when the bytes are a whole saved game: the exact length and every value
// that indexes an array, divides or places a drawing. Safe on any input.
bool saved_game_bytes_valid(const uint8_t *bytes, size_t size);

// The saved fields of the game state as the bytes of "game.sav", and back.
// saved_game_bytes_valid (app/saved_game_check.h) holds the checks on such bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/game_state.h"

// The length of "game.sav", every saved field included.
constexpr size_t SAVED_GAME_SIZE = 5888;

// Writes the saved fields of the game state into SAVED_GAME_SIZE bytes.
void encode_saved_game(uint8_t *bytes);

// Reads them back into the saved fields of a game state, leaving its other
// fields alone; the game's own state only takes bytes that passed
// saved_game_bytes_valid.
void decode_saved_game(const uint8_t *bytes, GameState &into);

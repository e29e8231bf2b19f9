// The single instance of the game state. Everything starts at zero except the
// frame delay.
#include "app/game_state.h"

GameState game = [] {
    GameState state{};
    state.frame_delay_ms = 7;
    return state;
}();

// Fuzzes "dump.scr", the picture that comes back with a saved game: whatever
// it holds, the back buffer stays a 320x240 8-bit bitmap and play can go on.
#include <allegro.h>

#include <cstdlib>

#include "app/game_state.h"
#include "app/saved_game.h"
#include "fuzz_support.h"
#include "play/continue_game.h"
#include "play/frame_drawing.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    start_fuzz_game();
    // A small valid game in progress, saved once; only the picture varies.
    game.level = 1;
    game.lives = 3;
    game.columns = 4;
    game.rows = 3;
    game.march_period = 525;
    game.fire_odds = 47;
    game.march_direction = 1;
    game.player_x = 27;
    game.player_y = 215;
    for (int i = 1; i <= 12; ++i) {
        game.enemies[i] =
            Enemy{5 + 31 * ((i - 1) % 4), 26 + 27 * ((i - 1) / 4), 24, 18, 18, 0, 1, -1};
    }
    save_game();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    write_fuzz_file("dump.scr", data, size);
    if (!load_saved_game()) {
        std::abort(); // the game.sav beside it is whole and valid
    }
    require_valid_back_buffer();
    draw_moving_objects();
    erase_moving_objects();
    return 0;
}

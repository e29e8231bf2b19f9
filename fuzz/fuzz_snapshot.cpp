// Fuzzes "dump.scr", the picture that comes back with a saved game: whatever
// it holds, the back buffer stays a 320x240 8-bit bitmap and play can go on,
// and the enlarged true-colour presentation's copies of it stay within their
// bitmaps (replayed under valgrind, which sees the library's side of them).
#include <allegro.h>

#include <cstdlib>

#include "app/game_state.h"
#include "app/saved_game.h"
#include "desktop/palette_pixels.h"
#include "desktop/scaled_copy.h"
#include "fuzz_support.h"
#include "play/continue_game.h"
#include "play/frame_drawing.h"

namespace
{

// A 32-bit stand-in for a screen, with the picture 2x off its corner.
constexpr int SCALE = 2;
BITMAP *stand_in_screen = nullptr;
BITMAP *strip = nullptr;
BITMAP *shown = nullptr;
IndexSet shown_rows[240];
uint32_t pixels[PAL_SIZE];

void present_enlarged()
{
    const ScaledTarget to{stand_in_screen, strip, SCALE, 3, 1, pixels};
    const ShownPicture held{shown, shown_rows};
    clear_bitmap(shown);
    palette_pixels(game.game_palette, 32, pixels);
    copy_whole_picture(to, shown, held);
    copy_changed_rows(to, game.back_buffer, held, 0, 240);
    // A palette change of the first sixteen entries, as a fade step makes.
    PALETTE changed;
    for (int n = 0; n < PAL_SIZE; ++n) {
        changed[n] = game.game_palette[n];
    }
    for (int n = 0; n < 16; ++n) {
        changed[n].r = static_cast<unsigned char>(63 - changed[n].r);
    }
    palette_pixels(changed, 32, pixels);
    copy_rows_holding(to, held, changed_indices(game.game_palette, changed));
}

} // namespace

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
    stand_in_screen = create_bitmap_ex(32, 3 + 320 * SCALE, 1 + 240 * SCALE);
    strip = create_bitmap_ex(32, 320 * SCALE, STRIP_ROWS * SCALE);
    shown = create_bitmap(320, 240);
    if (stand_in_screen == nullptr || strip == nullptr || shown == nullptr) {
        std::abort();
    }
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
    present_enlarged();
    return 0;
}

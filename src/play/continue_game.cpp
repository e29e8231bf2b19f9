// "Continue Game": the saved fields read back once the whole file has passed
// its checks, the fields a save does not hold set as a level's start sets
// them, then the saved picture, or the level's fixed picture drawn afresh
// without it.
#include "play/continue_game.h"

#include <allegro.h>

#include <array>
#include <cstdint>

#include "app/game_state.h"
#include "app/play_limits.h"
#include "app/saved_game.h"
#include "app/saved_game_bytes.h"
#include "app/saved_game_check.h"
#include "play/level.h"
#include "play/score_panel.h"
#include "play/starfield.h"

namespace
{

// Puts the saved picture in place of the back buffer. Without it the game
// still plays on: the level's fixed picture is drawn afresh instead, with the
// bunkers whole again.
void restore_picture()
{
    if (restore_saved_picture()) {
        return;
    }
    clear_bitmap(game.back_buffer);
    draw_score_panel();
    draw_ground();
}

} // namespace

bool load_saved_game()
{
    std::array<uint8_t, SAVED_GAME_SIZE + 1> bytes;
    size_t size = read_save_file(bytes.data(), bytes.size());
    if (!saved_game_bytes_valid(bytes.data(), size)) {
        return false;
    }
    decode_saved_game(bytes.data(), game);
    // What the file does not hold is set as a level's start sets it, so the
    // game goes on the same whichever run saved it.
    game.player_w = SHIP_W;
    game.player_h = SHIP_H;
    game.frame_counter = 1;
    init_starfield();
    restore_picture();
    game.level_over = FLAG_FALSE;
    game.resume_pending = FLAG_TRUE;
    return true;
}

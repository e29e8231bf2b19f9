// The loss of a ship: one life less, the death sound, the ship flashing
// through sixteen colours over the frozen play field, a second's rest, and
// the back buffer handed back as the rest of the frame expects it.
#include "play/player_death.h"

#include "app/game_state.h"
#include "app/present.h"
#include "app/sounds.h"
#include "app/sprites.h"
#include "play/frame_drawing.h"
#include "play/score_panel.h"
#include "play/starfield.h"

namespace
{

constexpr int FLASH_FIRST_COLOUR = 63;
constexpr int FLASH_LAST_COLOUR = 48;
constexpr int REST_AFTER_FLASH_MS = 1000;

// The ship's outline in one colour; transparent whatever text mode the
// screens left selected, so the play field around the shape stays.
void draw_ship_shape(int colour)
{
    BITMAP *ship = game.sprite_slots[SPR_SHIP_1];
    draw_character_ex(game.back_buffer, ship, game.player_x, game.player_y, colour, -1);
}

// Everything that moves, drawn once so the flash is seen over the full field.
void draw_frozen_scene()
{
    draw_player_shots();
    draw_enemy_shots();
    draw_starfield();
    draw_formation();
}

} // namespace

void kill_player()
{
    --game.lives;
    play_effect(SFX_DEATH, pan_for_x(game.player_x + game.player_w / 2));

    rectfill(game.back_buffer, game.player_x, game.player_y, game.player_x + game.player_w,
             game.player_y + game.player_h, 0);
    draw_frozen_scene();

    // Always the first ship sprite's shape, whichever frame was last drawn.
    for (int c = FLASH_FIRST_COLOUR; c >= FLASH_LAST_COLOUR; --c) {
        draw_ship_shape(c);
        present_frame();
        vsync();
        vsync();
    }
    draw_ship_shape(0);
    present_frame();
    rest(REST_AFTER_FLASH_MS);

    draw_score_panel();
    // The player's shot is erased while shots_in_flight still counts it.
    erase_moving_objects();
    game.shots_in_flight = 0;
    // Nothing in play reads these flags, but the saved game records them.
    game.player_shots[0].active = FLAG_FALSE;
    game.player_shots[1].active = FLAG_FALSE;
}

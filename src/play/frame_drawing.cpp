// Erasing and drawing the moving objects of a play frame. The back buffer is
// never cleared during play: objects are drawn over in colour 0 and drawn
// again at their new places, and the hit tests in between read its pixels.
#include "play/frame_drawing.h"

#include "app/game_state.h"
#include "app/sprites.h"
#include "play/starfield.h"

namespace
{

void draw_shot_line(const Shot &shot, int colour)
{
    vline(game.back_buffer, shot.x, shot.y, shot.y + shot.length, colour);
}

} // namespace

void erase_player_shots()
{
    for (int i = 1; i <= game.shots_in_flight; ++i) {
        draw_shot_line(game.player_shots[i], 0);
    }
}

void draw_player_shots()
{
    for (int i = 1; i <= game.shots_in_flight; ++i) {
        draw_shot_line(game.player_shots[i], game.player_shots[i].colour);
    }
}

void erase_moving_objects()
{
    erase_player_shots();
    for (int i = 1; i <= ENEMY_SHOT_SLOTS; ++i) {
        if (game.enemy_shots[i].active == FLAG_TRUE) {
            draw_shot_line(game.enemy_shots[i], 0);
        }
    }
    erase_starfield();
}

void draw_enemy_shots()
{
    for (int i = 1; i <= ENEMY_SHOT_SLOTS; ++i) {
        const Shot &shot = game.enemy_shots[i];
        if (shot.active == FLAG_TRUE) {
            draw_shot_line(shot, shot.colour);
        }
    }
}

void draw_formation()
{
    int members = game.columns * game.rows;
    for (int i = 1; i <= members; ++i) {
        const Enemy &member = game.enemies[i];
        if (member.alive == FLAG_TRUE) {
            draw_sprite_slot(member.x, member.y, member.sprite_base + member.frame);
        }
    }
}

void draw_moving_objects()
{
    // Later items cover earlier ones; the stars only fill pixels still black.
    draw_sprite_slot(game.player_x, game.player_y, SPR_SHIP_1 + game.player_frame);
    draw_player_shots();
    draw_enemy_shots();
    draw_formation();
    draw_starfield();
}

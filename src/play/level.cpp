// Setting up a level: the shots and the ship reset, the formation laid out
// from the level table, the fixed picture drawn, and the caption shown.
#include "play/level.h"

#include <cstdio>

#include "app/game_state.h"
#include "app/key_wait.h"
#include "app/level_table.h"
#include "app/play_limits.h"
#include "app/present.h"
#include "app/sprites.h"
#include "play/score_panel.h"
#include "play/starfield.h"

namespace
{

bool level_in_table(int level)
{
    return level >= 1 && level <= LEVEL_COUNT;
}

void reset_shots()
{
    for (int i = 0; i < MAX_ENEMY_SHOTS; ++i) {
        game.enemy_shots[i].active = FLAG_FALSE;
        game.enemy_shots[i].colour_rising = FLAG_TRUE;
    }
    // Only entry 1 ever flies; entries 6..9 are left as they are.
    for (int i = 0; i <= 5; ++i) {
        game.player_shots[i].colour = 0;
        game.player_shots[i].colour_rising = FLAG_TRUE;
        game.player_shots[i].active = FLAG_TRUE;
    }
}

void lay_out_formation()
{
    for (int r = 1; r <= game.rows; ++r) {
        for (int c = 1; c <= game.columns; ++c) {
            Enemy &member = game.enemies[(r - 1) * game.columns + c];
            int kind = (c - 1) % ALIEN_KINDS;
            member.x = 5 + 31 * (c - 1);
            member.y = 26 + 27 * (r - 1);
            member.sprite_base = SPR_ALIEN_FIRST + 2 * kind;
            member.w = game.sprite_slots[member.sprite_base]->w;
            member.h = game.sprite_slots[member.sprite_base]->h;
            member.frame = 0;
            member.cooldown = 1;
            member.alive = FLAG_TRUE;
        }
    }
}

void show_caption_and_wait()
{
    char caption[32];
    if (level_in_table(game.level)) {
        std::snprintf(caption, sizeof caption, "Level %s", LEVEL_WORDS[game.level]);
    } else {
        std::snprintf(caption, sizeof caption, "Level %d", static_cast<int>(game.level));
    }
    int centre = game.screen_w / 2;
    int top = (game.screen_h - 55) / 2;
    // Plain text, not the library's printf: its formatter allocates for every call.
    textout_centre_ex(game.back_buffer, game.main_font, caption, centre, top - 4, 31, -1);
    textout_centre_ex(game.back_buffer, game.main_font, "Press any key to begin", centre, top + 9,
                      31, -1);
    present_frame();
    fade_in_palette(game.game_palette, 5);
    forget_pending_input();
    wait_for_key();
    // The screen keeps the caption until the level's first frame is shown.
    rectfill(game.back_buffer, 0, top - 4, game.screen_w, top + 21, 0);
}

} // namespace

void start_level()
{
    game.frame_counter = 1;
    game.shots_in_flight = 0;
    game.level_over = FLAG_FALSE;
    reset_shots();

    game.player_w = SHIP_W;
    game.player_h = SHIP_H;
    game.player_x = game.screen_w / 8 - 13;
    game.player_y = game.screen_h - game.player_h;
    game.player_frame = 0;

    // A level outside the table keeps the formation settings it had.
    if (level_in_table(game.level)) {
        const LevelSpec &row = LEVEL_TABLE[game.level];
        game.columns = row.columns;
        game.rows = row.rows;
        game.march_period = row.march_period;
        game.fire_odds = row.fire_odds;
    }
    lay_out_formation();
    game.march_direction = 1;

    show_palette(black_palette);
    clear_bitmap(game.back_buffer);
    clear_presented_picture();
    draw_score_panel();
    draw_ground();
    show_caption_and_wait();
    init_starfield();
}

void draw_ground()
{
    draw_sprite_slot(0, game.screen_h - 20, SPR_GROUND_LEFT);
    draw_sprite_slot(game.screen_w - 20, game.screen_h - 20, SPR_GROUND_RIGHT);
    if (!level_in_table(game.level)) {
        return;
    }
    const BunkerSet &bunkers = BUNKER_TABLE[game.level];
    for (int i = 0; i < bunkers.count; ++i) {
        int x = bunkers.n[i] * game.screen_w / bunkers.fraction - 14;
        draw_sprite_slot(x, game.screen_h - 50, SPR_BUNKER);
    }
}

// Play states for the formation and ship-loss tests: a formation laid out the
// way a level lays it out, shots placed by hand, and a way to tell which
// sound effect was restarted and with what pan.
#pragma once

#include <allegro.h>

#include <climits>
#include <cstdlib>
#include <initializer_list>

#include "app/game_state.h"
#include "app/sounds.h"
#include "app/sprites.h"
#include "tests/support/test_support.h"

namespace fixture
{

// pan_for_x never gives 255 on a 320-pixel screen, so a voice still holding
// it was not restarted.
constexpr int UNTOUCHED_PAN = 255;

// Odds so long that no alien fires in a test that does not want it to.
constexpr int32_t NEVER_FIRES = INT32_MAX;

// The distance between the tops of two neighbouring rows as a level lays them out.
constexpr int ROW_STEP = 27;

inline int member(int row, int column)
{
    return (row - 1) * game.columns + column;
}

// A clean play state with the ship where a level puts it and a quiet formation
// of columns x rows whose top-left member stands at (x0, y0).
inline void start_play(int columns, int rows, int x0 = 5, int y0 = 26)
{
    reset_play_state();
    game.level = 1;
    game.lives = 3;
    game.player_w = 23;
    game.player_h = 25;
    game.player_x = game.screen_w / 8 - 13;
    game.player_y = game.screen_h - game.player_h;
    game.frame_counter = 1;
    game.march_direction = 1;
    game.march_period = 525;
    game.fire_odds = NEVER_FIRES;
    game.columns = columns;
    game.rows = rows;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            Enemy &e = game.enemies[member(r, c)];
            int kind = (c - 1) % ALIEN_KINDS;
            e.x = x0 + 31 * (c - 1);
            e.y = y0 + ROW_STEP * (r - 1);
            e.sprite_base = SPR_ALIEN_FIRST + 2 * kind;
            e.w = game.sprite_slots[e.sprite_base]->w;
            e.h = game.sprite_slots[e.sprite_base]->h;
            e.frame = 0;
            e.cooldown = 1;
            e.alive = FLAG_TRUE;
        }
    }
    for (int id = 1; id <= SFX_LAST; ++id) {
        voice_stop(game.voices[id]);
        voice_set_pan(game.voices[id], UNTOUCHED_PAN);
    }
    std::srand(12345);
}

// start_play(4, 3, x0, ...) with the formation lowered so that the bottom
// edge of its last member, whose kind decides, lies at `bottom`.
inline void start_play_with_bottom_row_at(int bottom, int x0 = 5)
{
    start_play(4, 3);
    int h = game.enemies[member(3, 4)].h;
    start_play(4, 3, x0, bottom - h - 2 * ROW_STEP);
}

inline void kill_column(int column)
{
    for (int r = 1; r <= game.rows; ++r) {
        game.enemies[member(r, column)].alive = FLAG_FALSE;
    }
}

inline void kill_row(int row)
{
    for (int c = 1; c <= game.columns; ++c) {
        game.enemies[member(row, c)].alive = FLAG_FALSE;
    }
}

inline void put_enemy_shot(int slot, int x, int y, int colour = 55, int rising = FLAG_TRUE)
{
    Shot &s = game.enemy_shots[slot];
    s.x = x;
    s.y = y;
    s.length = 8;
    s.colour = colour;
    s.colour_rising = rising;
    s.active = FLAG_TRUE;
}

// The pan an effect's voice holds now: UNTOUCHED_PAN unless it was restarted.
inline int effect_pan(int id)
{
    return voice_get_pan(game.voices[id]);
}

// Draws the live members on the back buffer as the previous frame left them.
inline void draw_formation()
{
    for (int n = 1; n <= game.columns * game.rows; ++n) {
        const Enemy &e = game.enemies[n];
        if (e.alive == FLAG_TRUE) {
            draw_sprite(game.back_buffer, game.sprite_slots[e.sprite_base + e.frame], e.x, e.y);
        }
    }
}

// How many pixels of the rectangle (corners included) are not colour 0.
inline int set_pixels(int x1, int y1, int x2, int y2)
{
    int count = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            if (getpixel(game.back_buffer, x, y) > 0) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace fixture

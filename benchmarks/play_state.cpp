// The heaviest play state the game can reach, built with its own routines:
// level nine's forty aliens, eighty aliens' shots, the player's shot, the full
// starfield, chipped bunkers and a seven-digit score, kept as a snapshot.
#include "benchmarks/play_state.h"

#include <allegro.h>

#include <vector>

#include "app/game_state.h"
#include "app/main_loop.h"
#include "play/frame_drawing.h"
#include "play/level.h"
#include "play/score_panel.h"

namespace
{

constexpr int WORST_LEVEL = 9;    // the largest formation
constexpr int TARGET_MEMBER = 36; // bottom row, fourth column
constexpr int BUNKER_TOP_FROM_BOTTOM = 50;

GameState snapshot;
BITMAP *snapshot_picture = nullptr;

// The caption empties the keyboard buffer and then waits for a key: the first
// look at the buffer, the emptying's, finds nothing; every later one finds ENTER.
int looks_at_buffer = 0;

int enter_after_emptying()
{
    return looks_at_buffer++ > 0 ? 1 : 0;
}

int enter_key()
{
    return (KEY_ENTER << 8) | 13;
}

void start_worst_level()
{
    game.level = WORST_LEVEL;
    game.lives = 3;
    game.score = 0;
    game.quit_to_menu = FLAG_FALSE;
    looks_at_buffer = 0;
    install_keyboard_hooks(enter_after_emptying, enter_key);
    start_level();
    install_keyboard_hooks(nullptr, nullptr);
}

// Chips the bunkers as shots do, from above and from below, a few pixels each.
void damage_bunkers()
{
    int top = game.screen_h - BUNKER_TOP_FROM_BOTTOM;
    for (int x = 0; x < game.screen_w; x += 3) {
        int depth = 1 + (x / 3) % 3;
        vline(game.back_buffer, x, top, top + depth, 0);
        vline(game.back_buffer, x + 1, top + 20 - depth, top + 20, 0);
    }
}

// Eighty shots spread over the field right of the ship, clear of the chip
// zone and of the player's shot's column, each pulsing at its own colour.
void fill_enemy_shots(int player_shot_x)
{
    for (int s = 1; s <= ENEMY_SHOT_SLOTS; ++s) {
        Shot &shot = game.enemy_shots[s];
        shot.x = 60 + 3 * (s - 1);
        if (shot.x == player_shot_x) {
            ++shot.x;
        }
        shot.y = 40 + (s * 37) % 130;
        shot.length = 8;
        shot.colour = 55 + s % 9;
        shot.colour_rising = s % 2 == 0 ? FLAG_TRUE : FLAG_FALSE;
        shot.active = FLAG_TRUE;
    }
}

// The lowest drawn pixel of the target alien in column x.
int lowest_alien_pixel(int x)
{
    const Enemy &target = game.enemies[TARGET_MEMBER];
    for (int y = target.y + target.h - 1; y >= target.y; --y) {
        if (getpixel(game.back_buffer, x, y) != 0) {
            return y;
        }
    }
    return target.y;
}

void mark_box(std::vector<bool> &mask, int x1, int y1, int x2, int y2)
{
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            if (x >= 0 && y >= 0 && x < game.screen_w && y < game.screen_h) {
                mask[static_cast<size_t>(y * game.screen_w + x)] = true;
            }
        }
    }
}

// The areas a frame visits for the objects of the present state.
void mark_objects(std::vector<bool> &mask)
{
    for (int n = 1; n <= game.columns * game.rows; ++n) {
        const Enemy &e = game.enemies[n];
        if (e.alive == FLAG_TRUE) {
            mark_box(mask, e.x, e.y, e.x + e.w - 1, e.y + e.h - 1);
        }
    }
    mark_box(mask, game.player_x, game.player_y, game.player_x + game.player_w,
             game.player_y + game.player_h);
    for (int s = 1; s <= ENEMY_SHOT_SLOTS; ++s) {
        const Shot &shot = game.enemy_shots[s];
        if (shot.active == FLAG_TRUE) {
            mark_box(mask, shot.x, shot.y, shot.x, shot.y + shot.length);
        }
    }
    if (game.shots_in_flight > 0) {
        const Shot &shot = game.player_shots[1];
        mark_box(mask, shot.x, shot.y, shot.x, shot.y + shot.length);
    }
    for (int i = 1; i <= STAR_COUNT; ++i) {
        int x = static_cast<int>(game.stars[i].x);
        int y = static_cast<int>(game.stars[i].y);
        mark_box(mask, x, y, x, y);
    }
}

} // namespace

void build_worst_case(const FrameEvents &events)
{
    start_worst_level();
    damage_bunkers();
    game.score = 1234560;
    draw_score_panel();

    const Enemy &target = game.enemies[TARGET_MEMBER];
    int shot_x = target.x + target.w / 2;
    fill_enemy_shots(shot_x);

    // The field as a frame leaves it: every moving object drawn.
    draw_moving_objects();

    game.shots_in_flight = 1;
    Shot &shot = game.player_shots[1];
    shot.x = shot_x;
    shot.length = 8;
    shot.colour = 41;
    shot.colour_rising = FLAG_TRUE;
    // Two steps a frame: from two rows below the alien the second step strikes it;
    // from the bottom of the field the shot only flies.
    shot.y = events.alien_hit ? lowest_alien_pixel(shot_x) + 2 : game.screen_h - 65;
    draw_player_shots();

    // One march step every march_period / 10 frames; the shots pulse every fourth.
    uint32_t period = static_cast<uint32_t>(game.march_period / 10);
    game.frame_counter = events.march ? 2 * period - 1 : 2 * period + 3;

    snapshot = game;
    if (snapshot_picture == nullptr) {
        snapshot_picture = create_bitmap(game.screen_w, game.screen_h);
    }
    blit(game.back_buffer, snapshot_picture, 0, 0, 0, 0, game.screen_w, game.screen_h);
}

void restore_worst_case()
{
    game = snapshot;
    blit(snapshot_picture, game.back_buffer, 0, 0, 0, 0, game.screen_w, game.screen_h);
}

int64_t bytes_touched_by_frame()
{
    std::vector<bool> mask(static_cast<size_t>(game.screen_w * game.screen_h), false);
    restore_worst_case();
    mark_objects(mask);
    int32_t score = game.score;
    play_frame();
    mark_objects(mask);
    if (game.score != score) {
        mark_box(mask, 0, 0, game.screen_w - 1, 30); // the score panel is drawn again
    }
    restore_worst_case();
    int64_t bytes = 0;
    for (bool touched : mask) {
        bytes += touched ? 1 : 0;
    }
    return bytes;
}

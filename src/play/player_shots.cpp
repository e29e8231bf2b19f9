// The player's shot: its colour pulse, its flight in one-pixel steps, what it
// meets (an aliens' shot, an alien, the scenery) and the march speed-ups.
#include "play/player_shots.h"

#include <cstdlib>
#include <ctime>

#include "app/play_limits.h"
#include "app/sounds.h"
#include "play/score_panel.h"
#include "play/shot_colour.h"

namespace
{

constexpr int STEPS_PER_FRAME = 2;
constexpr int TOP_ROW = 24; // a tip above this row has left the play field

void end_shot()
{
    game.shots_in_flight -= 1;
}

// Aliens' shots are found from their records: none of them is on the back
// buffer while this runs.
bool meets_enemy_shot(Shot &shot)
{
    for (int i = 1; i <= ENEMY_SHOT_SLOTS; ++i) {
        Shot &other = game.enemy_shots[i];
        if (other.active == FLAG_TRUE && other.x == shot.x && other.y <= shot.y &&
            shot.y <= other.y + other.length) {
            other.active = FLAG_FALSE;
            shot.active = FLAG_FALSE;
            end_shot();
            game.score += 10;
            draw_score_panel();
            return true;
        }
    }
    return false;
}

int alien_at(int x, int y)
{
    int members = game.columns * game.rows;
    for (int i = 1; i <= members; ++i) {
        if (game.enemies[i].alive == FLAG_TRUE && point_in_box(x, y, game.enemies[i]) != 0) {
            return i;
        }
    }
    return 0;
}

void destroy_alien(Shot &shot, int index)
{
    Enemy &alien = game.enemies[index];
    play_effect(SFX_POP, pan_for_x(shot.x));
    end_shot();
    alien.alive = FLAG_FALSE;
    // Clears only the sprite's visible pixels; what shows through stays.
    draw_character_ex(game.back_buffer, game.sprite_slots[alien.sprite_base + alien.frame], alien.x,
                      alien.y, 0, -1);
    game.score += 100;
    draw_score_panel();
    game.march_period = march_period_after_hit(game.march_period, count_live_enemies());
}

void chip_scenery(Shot &shot)
{
    // Deliberate: every chip reseeds the shared generator from the clock, so
    // chips within one second are alike and later draws follow from the seed.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    int r = std::rand();
    vline(game.back_buffer, shot.x, shot.y - 1 - r % 2, shot.y, 0);
    play_effect(SFX_PLUNK, pan_for_x(shot.x));
    shot.active = FLAG_FALSE;
    end_shot();
}

// One pixel of flight; false once the shot has ended.
bool step_shot(Shot &shot)
{
    shot.y -= 1;
    if (meets_enemy_shot(shot)) {
        return false;
    }
    if (shot.y < TOP_ROW) {
        end_shot();
        return false;
    }
    // Transparent pixels of a sprite read 0 and let the shot fly on.
    if (getpixel(game.back_buffer, shot.x, shot.y) == 0) {
        return true;
    }
    int index = alien_at(shot.x, shot.y);
    if (index != 0) {
        destroy_alien(shot, index);
    } else {
        chip_scenery(shot);
    }
    return false;
}

} // namespace

void update_player_shots()
{
    if (game.shots_in_flight == 0) {
        return;
    }
    Shot &shot = game.player_shots[1];
    if (game.frame_counter % 4 == 0) {
        pulse_shot_colour(shot, PLAYER_SHOT_COLOUR_LOW, PLAYER_SHOT_COLOUR_HIGH);
    }
    for (int step = 0; step < STEPS_PER_FRAME; ++step) {
        if (!step_shot(shot)) {
            break;
        }
    }
}

int point_in_box(int px, int py, Enemy enemy)
{
    // Deliberate: both far edges count, so the box reaches one pixel past the sprite.
    bool inside =
        enemy.x <= px && px <= enemy.x + enemy.w && enemy.y <= py && py <= enemy.y + enemy.h;
    return inside ? FLAG_TRUE : FLAG_FALSE;
}

int count_live_enemies()
{
    int live = 0;
    for (int r = 1; r <= game.rows; ++r) {
        for (int c = 1; c <= game.columns; ++c) {
            if (game.enemies[(r - 1) * game.columns + c].alive == FLAG_TRUE) {
                ++live;
            }
        }
    }
    return live;
}

int32_t march_period_after_hit(int32_t period, int live_left)
{
    // The product is taken in double precision, then truncated; each step has
    // its own floor so the march never gets faster than the floor allows.
    double ratio;
    int32_t floor;
    switch (live_left) {
    case 5:
        ratio = 13.0 / 21.0;
        floor = 110;
        break;
    case 3:
        ratio = 9.0 / 13.0;
        floor = 80;
        break;
    case 1:
        ratio = 5.0 / 9.0;
        floor = 50;
        break;
    default:
        return period;
    }
    int32_t faster = static_cast<int32_t>(period * ratio);
    return faster < floor ? floor : faster;
}

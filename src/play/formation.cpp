// The formation's turn in each play frame: the aliens' shots fall and strike,
// the formation may land, a cleared level ends, one alien may fire, and every
// few frames the whole formation marches one step.
#include "play/formation.h"

#include <cstdlib>

#include "app/game_state.h"
#include "app/play_limits.h"
#include "app/present.h"
#include "app/sounds.h"
#include "play/frame_drawing.h"
#include "play/player_death.h"
#include "play/shot_colour.h"
#include "screens/end_sequences.h"

namespace
{

constexpr int CHIP_ZONE_FROM_BOTTOM = 60; // tips this close to the bottom strike bunkers
constexpr int INVASION_MARGIN = 2;        // below player_y + 2 the formation has landed
constexpr int FIRE_COOLDOWN = 9;
constexpr int STEP_SIDEWAYS = 10;
constexpr int STEP_DOWN = 7;

int member_count()
{
    return game.columns * game.rows;
}

bool is_alive(const Enemy &e)
{
    return e.alive == FLAG_TRUE;
}

void deactivate_enemy_shots()
{
    for (int s = 1; s <= ENEMY_SHOT_SLOTS; ++s) {
        game.enemy_shots[s].active = FLAG_FALSE;
    }
}

void erase_formation()
{
    for (int n = 1; n <= member_count(); ++n) {
        const Enemy &e = game.enemies[n];
        if (is_alive(e)) {
            rectfill(game.back_buffer, e.x, e.y, e.x + e.w - 1, e.y + e.h - 1, 0);
        }
    }
}

bool tip_in_ship_box(int x, int tip)
{
    // Deliberate: all four bounds are inclusive, so the box reaches one column
    // right of the ship and one row below it.
    return game.player_x <= x && x <= game.player_x + game.player_w && game.player_y <= tip &&
           tip <= game.player_y + game.player_h;
}

// Moves the aliens' shots one pixel down and settles what each tip meets.
// Returns true when a hit on the ship has ended the game.
bool move_enemy_shots()
{
    for (int s = 1; s <= ENEMY_SHOT_SLOTS; ++s) {
        Shot &shot = game.enemy_shots[s];
        if (shot.active != FLAG_TRUE) {
            continue;
        }
        if (game.frame_counter % 4 == 0) {
            pulse_shot_colour(shot, ENEMY_SHOT_COLOUR_LOW, ENEMY_SHOT_COLOUR_HIGH);
        }
        ++shot.y;
        int tip = shot.y + shot.length;
        if (tip + 1 > game.screen_h) {
            shot.active = FLAG_FALSE; // fell off the bottom, silently
            continue;
        }
        if (getpixel(game.back_buffer, shot.x, tip) == 0) {
            continue;
        }
        if (tip_in_ship_box(shot.x, tip)) {
            shot.active = FLAG_FALSE;
            kill_player();
            bool game_ended = false;
            if (game.lives < 0) {
                show_game_over();
                game_ended = true;
            }
            // The other shots vanish with the ship; none moves further this frame.
            deactivate_enemy_shots();
            return game_ended;
        }
        if (tip >= game.screen_h - CHIP_ZONE_FROM_BOTTOM) {
            vline(game.back_buffer, shot.x, tip, tip + 2 + (std::rand() % 2), 0);
            play_effect(SFX_PLUNK, pan_for_x(shot.x));
            shot.active = FLAG_FALSE;
        }
        // A set pixel above the chip zone is ignored: the shot flies on.
    }
    return false;
}

// Costs a ship when the lowest live row has come down to the ship's line.
void check_invasion()
{
    int row = lowest_live_row();
    if (row == 0) {
        return; // a cleared formation cannot land, whatever entry 0 holds
    }
    // Deliberate: the row number times the columns is the row's last-column
    // member, alive or not, so the height of the last column's kind decides,
    // whichever kind is tallest. Pinned by FormationInvasion in formation_test.cpp.
    const Enemy &lowest = game.enemies[row * game.columns];
    if (lowest.y + lowest.h <= game.player_y + INVASION_MARGIN) {
        return;
    }
    kill_player();
    deactivate_enemy_shots();
    // Landing on the last ship ends the game like a fatal shot.
    if (game.lives < 0) {
        show_game_over(); // leaves the palette black: no fade is needed after it
    } else {
        fade_out_palette(5);
    }
    game.level_over = FLAG_TRUE;
}

void fire_one_shot()
{
    int n;
    do {
        n = std::rand() % member_count() + 1;
    } while (!is_alive(game.enemies[n]));
    Enemy &shooter = game.enemies[n];

    int s = 1;
    while (game.enemy_shots[s].active == FLAG_TRUE) {
        ++s;
    }
    // Kept for the saved game; it does not hold the shooter back.
    shooter.cooldown = FIRE_COOLDOWN;

    Shot &shot = game.enemy_shots[s];
    shot.active = FLAG_TRUE;
    shot.x = shooter.x + shooter.w / 2 + (std::rand() % 3) - 1;
    shot.y = shooter.y + shooter.h / 2;
    shot.colour = ENEMY_SHOT_COLOUR_LOW;
    shot.colour_rising = FLAG_TRUE;
    shot.length = ENEMY_SHOT_LENGTH;

    // Two copies of the sound take turns, so a shot never cuts off the last one.
    // The turn is never reset: it carries over from level to level and game to game.
    if (game.fire_sound_toggle == FLAG_TRUE) {
        play_effect(SFX_BADSHOT, pan_for_x(shot.x));
        game.fire_sound_toggle = FLAG_FALSE;
    } else {
        play_effect(SFX_BADSHOT_2, pan_for_x(shot.x));
        game.fire_sound_toggle = FLAG_TRUE;
    }
}

void consider_firing()
{
    int draw = std::rand() % game.fire_odds;
    if (draw == 0 && count_enemy_shots() < ENEMY_SHOT_SLOTS) {
        fire_one_shot();
    }
}

// Takes each live member's present shape off the back buffer: a ship loss
// earlier in the frame drew them again after the formation was erased. A
// shape that lies within its erased box is already off and is left alone:
// drawing it in colour 0 again was most of the frame's cost.
void erase_silhouettes(bool ship_lost)
{
    for (int n = 1; n <= member_count(); ++n) {
        const Enemy &e = game.enemies[n];
        if (!is_alive(e)) {
            continue;
        }
        BITMAP *shape = game.sprite_slots[e.sprite_base + e.frame];
        if (ship_lost || shape->w > e.w || shape->h > e.h) {
            // Explicitly transparent: the screens may leave an opaque text mode behind.
            draw_character_ex(game.back_buffer, shape, e.x, e.y, 0, -1);
        }
    }
}

// Deliberate: the outermost live column's number is used as a member number,
// so the column's top-row member decides, alive or not (entry 0 when no
// column is alive). Dead members march on with the live ones, so in play it
// stands where its column stands; a saved game's records play as they always
// have. Pinned by FormationEdge in play/tests/formation_edge_test.cpp.
bool reached_side()
{
    if (game.march_direction == 1) {
        const Enemy &right = game.enemies[rightmost_live_column()];
        return right.x + right.w + FORMATION_SIDE_MARGIN > game.screen_w;
    }
    if (game.march_direction == 2) {
        const Enemy &left = game.enemies[leftmost_live_column()];
        return left.x - FORMATION_SIDE_MARGIN < 0;
    }
    return false;
}

void march_step()
{
    game.formation_drop = reached_side() ? FLAG_TRUE : FLAG_FALSE;
    for (int n = 1; n <= member_count(); ++n) {
        Enemy &e = game.enemies[n];
        if (e.cooldown > 0) {
            --e.cooldown;
        }
        if (game.formation_drop == FLAG_TRUE) {
            e.y += STEP_DOWN;
        } else if (game.march_direction == 1) {
            e.x += STEP_SIDEWAYS;
        } else {
            e.x -= STEP_SIDEWAYS;
        }
        e.frame = e.frame == 0 ? 1 : 0;
    }
    if (game.formation_drop == FLAG_TRUE) {
        game.march_direction = game.march_direction == 1 ? 2 : 1;
    }
}

} // namespace

void update_enemies()
{
    game.player_frame = (game.player_x / 5) % 2;
    ++game.frame_counter; // unsigned: wraps around
    erase_formation();
    int32_t lives = game.lives;

    // A game that a shot has just ended loses nothing more: a landing now
    // would replay the ship's death after the high-score table.
    if (!move_enemy_shots()) {
        check_invasion();
    }
    if (game.quit_to_menu == FLAG_TRUE) {
        return;
    }

    // Only now does the ship leave the back buffer, so the shots above could see it.
    rectfill(game.back_buffer, game.player_x, game.player_y, game.player_x + game.player_w,
             game.player_y + game.player_h, 0);

    if (all_aliens_dead() == FLAG_TRUE) {
        level_cleared();
    } else {
        consider_firing();
    }

    erase_silhouettes(game.lives != lives);
    uint32_t period = static_cast<uint32_t>(game.march_period / 10);
    if (game.frame_counter % period == 0) {
        march_step();
    }
}

void level_cleared()
{
    rectfill(game.back_buffer, 0, 25, game.screen_w, game.screen_h - 56, 0);
    draw_moving_objects();
    present_frame();
    fade_out_palette(5);
    ++game.level;
    game.level_over = FLAG_TRUE;
}

int count_enemy_shots()
{
    int count = 0;
    for (int s = 1; s <= ENEMY_SHOT_SLOTS; ++s) {
        if (game.enemy_shots[s].active == FLAG_TRUE) {
            ++count;
        }
    }
    return count;
}

int all_aliens_dead()
{
    for (int n = 1; n <= member_count(); ++n) {
        if (is_alive(game.enemies[n])) {
            return FLAG_FALSE;
        }
    }
    return FLAG_TRUE;
}

int rightmost_live_column()
{
    for (int c = game.columns; c >= 1; --c) {
        for (int r = 1; r <= game.rows; ++r) {
            if (is_alive(game.enemies[(r - 1) * game.columns + c])) {
                return c;
            }
        }
    }
    return 0;
}

int leftmost_live_column()
{
    for (int c = 1; c <= game.columns; ++c) {
        for (int r = 1; r <= game.rows; ++r) {
            if (is_alive(game.enemies[(r - 1) * game.columns + c])) {
                return c;
            }
        }
    }
    return game.columns;
}

int lowest_live_row()
{
    for (int r = game.rows; r >= 1; --r) {
        for (int c = 1; c <= game.columns; ++c) {
            if (is_alive(game.enemies[(r - 1) * game.columns + c])) {
                return r;
            }
        }
    }
    return 0;
}

// The aliens' shots inside update_enemies: how they fall, pulse, chip the
// bunkers and strike the ship, and how the formation chooses to fire, from
// whom, into which slot and with which of its two sounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/game_state.h"
#include "play/formation.h"
#include "play/tests/formation_fixture.h"
#include "tests/support/test_support.h"

using namespace fixture;

namespace
{

constexpr int MARK = 7; // a bunker-ish colour for pixels the shots may meet

void mark_column(int x, int from_row, int to_row)
{
    for (int y = from_row; y <= to_row && y < game.screen_h; ++y) {
        putpixel(game.back_buffer, x, y, MARK);
    }
}

struct ShotCase {
    const char *name;
    int x;
    int y;
    int marked_from, marked_to; // rows set in column x before the frame; from > to: none
    bool flies_on;
    bool chips; // at the tip, 3 or 4 pixels
};

TEST(EnemyShots, FallOnePixelAndSettleWhatTheirTipMeets)
{
    // The ship stands at x 27..49, y 215; its box reaches x 50 and the bottom,
    // and the frame clears that box after the shots have moved.
    const ShotCase cases[] = {
        {"nothing under the tip", 200, 100, 1, 0, true, false},
        {"a set pixel at row 179 is above the bunkers", 200, 170, 179, 179, true, false},
        {"a set pixel at row 180 is chipped", 200, 171, 180, 185, false, true},
        {"the tip at row 239 is still tested", 200, 230, 239, 239, false, true},
        {"the tip at row 239 over nothing flies on", 200, 230, 1, 0, true, false},
        {"past row 239 the shot ends without a sound", 200, 231, 1, 0, false, false},
        {"left of the ship box: a chip, not a hit", 26, 206, 215, 220, false, true},
        {"right of the ship box: a chip, not a hit", 51, 206, 215, 220, false, true},
        {"above the ship box: a chip, not a hit", 30, 205, 214, 214, false, true},
        {"a hole inside the ship box: flies on", 30, 206, 1, 0, true, false},
    };
    for (const ShotCase &c : cases) {
        start_play(4, 3);
        put_enemy_shot(1, c.x, c.y);
        mark_column(c.x, c.marked_from, c.marked_to);
        std::srand(2024);
        int chip_extra = std::rand() % 2; // the first draw of the frame
        std::srand(2024);

        update_enemies();

        const Shot &s = game.enemy_shots[1];
        EXPECT_EQ(s.y, c.y + 1) << c.name;
        EXPECT_EQ(s.active, c.flies_on ? -1 : 0) << c.name;
        EXPECT_EQ(game.lives, 3) << c.name;
        EXPECT_EQ(effect_pan(SFX_PLUNK), c.chips ? pan_for_x(c.x) : UNTOUCHED_PAN) << c.name;
        int tip = c.y + 1 + 8;
        int cleared_to = c.chips ? tip + 2 + chip_extra : tip - 1;
        for (int y = c.marked_from; y <= c.marked_to && y < game.screen_h; ++y) {
            bool cleared = c.chips && y >= tip && y <= cleared_to;
            EXPECT_EQ(getpixel(game.back_buffer, c.x, y), cleared ? 0 : MARK)
                << c.name << ", row " << y;
        }
    }
}

TEST(EnemyShots, FlyThroughTheFormation)
{
    // The formation is off the back buffer before the shots move, so a tip on
    // an alien's pixel meets nothing, even in the rows where tips chip bunkers.
    struct Case {
        const char *name;
        int rows, y0;
    };
    const Case cases[] = {
        {"high in the sky", 3, 26},
        {"down in the bunkers' rows", 1, 185},
    };
    for (const Case &c : cases) {
        start_play(4, c.rows, 5, c.y0);
        draw_formation();
        const Enemy &e = game.enemies[fixture::member(c.rows == 1 ? 1 : 2, 2)];
        int hit_x = -1, hit_y = -1;
        for (int y = e.y + e.h - 1; y >= e.y && hit_x < 0; --y) {
            for (int x = e.x; x < e.x + e.w; ++x) {
                if (getpixel(game.back_buffer, x, y) != 0) {
                    hit_x = x;
                    hit_y = y;
                    break;
                }
            }
        }
        ASSERT_GE(hit_x, 0) << c.name << ": the alien sprite has no pixel to aim at";
        put_enemy_shot(1, hit_x, hit_y - 9);

        update_enemies();

        EXPECT_EQ(game.enemy_shots[1].active, -1) << c.name;
        EXPECT_EQ(game.enemy_shots[1].y, hit_y - 8) << c.name;
        EXPECT_EQ(effect_pan(SFX_PLUNK), UNTOUCHED_PAN) << c.name << ": no chip sound";
    }
}

TEST(EnemyShots, ColoursPulseEveryFourthFrame)
{
    struct Checkpoint {
        int frames;
        int colour;
        int rising;
    };
    // From a level's start the frame counts 2, 3, 4, ...: the colour steps at
    // counts 4, 8, ..., turns down at 63 after 8 steps and up at 55 after 16.
    const Checkpoint checkpoints[] = {
        {2, 55, -1}, {3, 56, -1}, {31, 63, 0}, {35, 62, 0}, {63, 55, -1}, {67, 56, -1},
    };
    start_play(4, 3);
    put_enemy_shot(1, 200, 30);
    int frames = 0;
    for (const Checkpoint &c : checkpoints) {
        while (frames < c.frames) {
            update_enemies();
            ++frames;
        }
        const Shot &s = game.enemy_shots[1];
        EXPECT_EQ(s.colour, c.colour) << "after " << c.frames << " frames";
        EXPECT_EQ(s.colour_rising, c.rising) << "after " << c.frames << " frames";
    }
    EXPECT_EQ(game.enemy_shots[1].y, 30 + frames);
}

struct HitCase {
    const char *name;
    int dx;  // from player_x
    int tip; // the row the tip reaches
};

TEST(EnemyShots, AHitOnTheShipCostsAShipAndClearsTheSky)
{
    // Each hit runs the full loss of a ship (about two seconds).
    const HitCase cases[] = {
        {"top-left corner of the ship", 0, 215},
        {"the column just right of the ship, last row", 23, 239},
    };
    for (const HitCase &c : cases) {
        start_play(4, 3);
        int x = game.player_x + c.dx;
        put_enemy_shot(2, 200, 100);
        put_enemy_shot(4, x, c.tip - 9);
        putpixel(game.back_buffer, x, c.tip, MARK);
        put_enemy_shot(9, 210, 171); // would chip at row 180 if it still moved
        mark_column(210, 180, 183);

        update_enemies();

        EXPECT_EQ(game.lives, 2) << c.name;
        EXPECT_EQ(count_enemy_shots(), 0) << c.name;
        EXPECT_EQ(game.enemy_shots[2].y, 101) << c.name << ": moved before the hit";
        EXPECT_EQ(game.enemy_shots[9].y, 171) << c.name << ": not moved after the hit";
        EXPECT_EQ(getpixel(game.back_buffer, 210, 180), MARK) << c.name;
        EXPECT_EQ(effect_pan(SFX_PLUNK), UNTOUCHED_PAN) << c.name;
        EXPECT_EQ(effect_pan(SFX_DEATH), pan_for_x(game.player_x + 11)) << c.name;
        EXPECT_EQ(game.level_over, 0) << c.name << ": the level goes on";
        EXPECT_EQ(game.quit_to_menu, 0) << c.name;
    }
}

// What the fire step should draw from the generator, replayed from the seed.
struct FireReplay {
    bool fires = false;
    int shooter = 0;
    int offset = 0;
    int next_draw = 0; // the first draw after the frame
};

FireReplay replay_fire(unsigned seed, int odds, bool room)
{
    FireReplay r;
    std::srand(seed);
    r.fires = std::rand() % odds == 0 && room;
    if (r.fires) {
        int members = game.columns * game.rows;
        do {
            r.shooter = std::rand() % members + 1;
        } while (game.enemies[r.shooter].alive != FLAG_TRUE);
        r.offset = std::rand() % 3 - 1;
    }
    r.next_draw = std::rand();
    return r;
}

struct FireCase {
    const char *name;
    unsigned seed;
    int fire_odds;
    std::vector<int> alive_only; // empty: all 12 alive
    int shots_in_flight;         // in slots 1.. upward
    std::vector<int> free_slots; // slots emptied again
    int leaving_slot;            // a slot whose shot falls off this frame, or 0
    int expected_slot;           // 0: no shot fired
};

TEST(EnemyFire, OneDrawPerFrameThenALiveShooterAndTheLowestFreeSlot)
{
    const FireCase cases[] = {
        {"odds met, full formation", 11, 1, {}, 0, {}, 0, 1},
        {"only member 7 alive", 12, 1, {7}, 0, {}, 0, 1},
        {"only members 1 and 12 alive", 13, 1, {1, 12}, 0, {}, 0, 1},
        {"lowest free slot is 3", 14, 1, {}, 4, {3}, 0, 3},
        {"80 in flight: no shot", 15, 1, {}, 80, {}, 0, 0},
        {"a shot leaving this frame frees its slot", 16, 1, {}, 80, {}, 7, 7},
        {"odds not met", 17, 47, {}, 0, {}, 0, 0},
    };
    for (const FireCase &c : cases) {
        start_play(4, 3);
        game.fire_odds = c.fire_odds;
        if (!c.alive_only.empty()) {
            for (int n = 1; n <= 12; ++n) {
                game.enemies[n].alive = FLAG_FALSE;
            }
            for (int n : c.alive_only) {
                game.enemies[n].alive = FLAG_TRUE;
            }
        }
        for (int s = 1; s <= c.shots_in_flight; ++s) {
            put_enemy_shot(s, 60 + 3 * s, 40);
        }
        for (int s : c.free_slots) {
            game.enemy_shots[s].active = FLAG_FALSE;
        }
        if (c.leaving_slot > 0) {
            game.enemy_shots[c.leaving_slot].y = game.screen_h - 9;
        }
        int in_flight_after = count_enemy_shots() - (c.leaving_slot > 0 ? 1 : 0);
        FireReplay r = replay_fire(c.seed, c.fire_odds, in_flight_after < 80);
        ASSERT_EQ(r.fires, c.expected_slot > 0) << c.name << ": the seed does not fit the case";
        std::srand(c.seed);

        update_enemies();

        EXPECT_EQ(std::rand(), r.next_draw) << c.name << ": draws taken in the frame";
        EXPECT_EQ(count_enemy_shots(), in_flight_after + (r.fires ? 1 : 0)) << c.name;
        for (int n = 1; n <= 12; ++n) {
            int cooldown = r.fires && n == r.shooter ? 9 : 1;
            EXPECT_EQ(game.enemies[n].cooldown, cooldown) << c.name << ", member " << n;
        }
        if (!r.fires) {
            EXPECT_EQ(effect_pan(SFX_BADSHOT_2), UNTOUCHED_PAN) << c.name;
            EXPECT_EQ(game.fire_sound_toggle, 0) << c.name;
            continue;
        }
        const Enemy &shooter = game.enemies[r.shooter];
        const Shot &s = game.enemy_shots[c.expected_slot];
        EXPECT_EQ(s.active, -1) << c.name;
        EXPECT_EQ(s.x, shooter.x + shooter.w / 2 + r.offset) << c.name;
        EXPECT_EQ(s.y, shooter.y + shooter.h / 2) << c.name << ": not moved in its first frame";
        EXPECT_EQ(s.length, 8) << c.name;
        EXPECT_EQ(s.colour, 55) << c.name;
        EXPECT_EQ(s.colour_rising, -1) << c.name;
        EXPECT_EQ(effect_pan(SFX_BADSHOT_2), pan_for_x(s.x)) << c.name;
    }
}

TEST(EnemyFire, TheTwoFireSoundsTakeTurns)
{
    struct Case {
        int toggle_before;
        std::vector<int> effects; // one per frame
    };
    const Case cases[] = {
        {0, {SFX_BADSHOT_2, SFX_BADSHOT, SFX_BADSHOT_2}},
        {-1, {SFX_BADSHOT, SFX_BADSHOT_2, SFX_BADSHOT}},
    };
    for (const Case &c : cases) {
        start_play(4, 3);
        game.fire_odds = 1;
        game.fire_sound_toggle = c.toggle_before;
        int slot = 1;
        for (int effect : c.effects) {
            int other = effect == SFX_BADSHOT ? SFX_BADSHOT_2 : SFX_BADSHOT;
            voice_set_pan(game.voices[SFX_BADSHOT], UNTOUCHED_PAN);
            voice_set_pan(game.voices[SFX_BADSHOT_2], UNTOUCHED_PAN);

            update_enemies();

            const Shot &s = game.enemy_shots[slot++];
            ASSERT_EQ(s.active, -1);
            EXPECT_EQ(effect_pan(effect), pan_for_x(s.x))
                << "toggle " << c.toggle_before << ", effect " << effect;
            EXPECT_GE(voice_get_position(game.voices[effect]), 0) << "effect " << effect;
            EXPECT_EQ(effect_pan(other), UNTOUCHED_PAN)
                << "toggle " << c.toggle_before << ", effect " << other;
            EXPECT_EQ(game.fire_sound_toggle, effect == SFX_BADSHOT_2 ? -1 : 0);
        }
    }
}

} // namespace

// The loss of a ship: a life taken, the death sound at the ship's place, the
// flash in the first ship sprite's outline, the panel redrawn, and the back
// buffer and shot state handed back the way the rest of the frame needs them.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "app/game_state.h"
#include "play/player_death.h"
#include "play/tests/formation_fixture.h"
#include "tests/support/frame_recorder.h"
#include "tests/support/test_support.h"

using namespace fixture;

namespace
{

int sprite_pixel(int slot, int x, int y)
{
    BITMAP *s = game.sprite_slots[slot];
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) {
        return 0;
    }
    return getpixel(s, x, y);
}

// Puts the alien, of whichever kind does it best, over the ship where the most
// of its pixels lie on places that one ship sprite covers and the other does
// not: there the last flash shows which outline it used.
bool place_where_ship_outlines_differ(Enemy &alien)
{
    const int px = game.player_x, py = game.player_y;
    int best = 0;
    for (int kind = 0; kind < ALIEN_KINDS; ++kind) {
        int base = SPR_ALIEN_FIRST + 2 * kind;
        BITMAP *sprite = game.sprite_slots[base];
        for (int ay = py - sprite->h + 1; ay < game.screen_h; ++ay) {
            for (int ax = px - sprite->w + 1; ax <= px + game.player_w; ++ax) {
                int telling = 0;
                for (int y = 0; y < sprite->h && ay + y < game.screen_h; ++y) {
                    for (int x = 0; x < sprite->w; ++x) {
                        int sx = ax + x - px, sy = ay + y - py;
                        bool one = sprite_pixel(SPR_SHIP_1, sx, sy) != 0;
                        bool two = sprite_pixel(SPR_SHIP_2, sx, sy) != 0;
                        telling += sprite_pixel(base, x, y) != 0 && one != two;
                    }
                }
                if (telling > best) {
                    best = telling;
                    alien.x = ax;
                    alien.y = ay;
                    alien.sprite_base = base;
                    alien.w = sprite->w;
                    alien.h = sprite->h;
                }
            }
        }
    }
    return best > 0;
}

// The waits of a recording, one "after frame N: retrace" or "... rest M ms" per line.
std::string describe_waits(const std::vector<RecordedWait> &waits)
{
    std::string text;
    for (const RecordedWait &w : waits) {
        text += "after frame " + std::to_string(w.frames_before) + ": " +
                (w.retrace ? std::string("retrace") : "rest " + std::to_string(w.ms) + " ms") +
                "\n";
    }
    return text;
}

// The flash as the screen showed it: sixteen pictures with the first ship
// sprite's outline in colours 63 down to 48, each held for two retraces, then
// the outline in black and a second's rest; both shots and the stars stay in
// sight (the aliens' shot in slot 5 at (170, 130), the star at (10, 150)).
void expect_flash(const char *name, int px, int py, const Shot &shot)
{
    const std::vector<RecordedFrame> &frames = recorded_frames();
    ASSERT_EQ(frames.size(), 17u) << name << ": pictures shown";
    BITMAP *ship = game.sprite_slots[SPR_SHIP_1];
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const int colour = f < 16 ? 63 - static_cast<int>(f) : 0;
        int wrong = 0;
        for (int y = 0; y < ship->h && py + y < game.screen_h; ++y) {
            for (int x = 0; x < ship->w; ++x) {
                wrong += getpixel(ship, x, y) != 0 && frames[f].at(px + x, py + y) != colour;
            }
        }
        EXPECT_EQ(wrong, 0) << name << ": outline pixels not in colour " << colour << " in picture "
                            << f;
        int shot_missing = 0;
        for (int y = shot.y; y <= shot.y + shot.length; ++y) {
            shot_missing += frames[f].at(shot.x, y) != shot.colour;
        }
        EXPECT_EQ(shot_missing, 0) << name << ": player's shot pixels missing in picture " << f;
        int alien_shot_missing = 0;
        for (int y = 130; y <= 138; ++y) {
            alien_shot_missing += frames[f].at(170, y) != 58;
        }
        EXPECT_EQ(alien_shot_missing, 0)
            << name << ": aliens' shot pixels missing in picture " << f;
        EXPECT_EQ(frames[f].at(10, 150), 20) << name << ": the star in picture " << f;
    }
    std::string expected;
    for (int f = 1; f <= 16; ++f) {
        expected += "after frame " + std::to_string(f) + ": retrace\n";
        expected += "after frame " + std::to_string(f) + ": retrace\n";
    }
    expected += "after frame 17: rest 1000 ms\n";
    EXPECT_EQ(describe_waits(recorded_waits()), expected) << name;
}

struct DeathCase {
    const char *name;
    int lives_before;
    int player_x;
    int player_frame;
};

TEST(KillPlayer, TakesALifeFlashesAndHandsBackTheField)
{
    // Each case runs the whole sequence: 32 waits for the retrace and a second's rest.
    const DeathCase cases[] = {
        {"a spare ship left", 3, 100, 1},
        {"the last ship", 0, 277, 0},
    };
    for (const DeathCase &c : cases) {
        start_play(3, 1, 200, 60);
        game.lives = c.lives_before;
        game.player_x = c.player_x;
        game.player_frame = c.player_frame;
        const int px = game.player_x, py = game.player_y;
        // An alien right over the ship, as when the formation lands, and a dead one.
        Enemy &over_ship = game.enemies[2];
        ASSERT_TRUE(place_where_ship_outlines_differ(over_ship))
            << "no alien covers a pixel where the two ship sprites differ";
        game.enemies[3].alive = FLAG_FALSE;

        // The back buffer as update_enemies hands it over: the panel and the
        // ship of the previous frame, no shot, star or alien.
        for (int n = 1; n <= std::max(c.lives_before, 1); ++n) {
            draw_sprite_slot(game.screen_w - 22 * n, 1, SPR_LIFE);
        }
        draw_sprite_slot(px, py, SPR_SHIP_1 + c.player_frame);
        game.shots_in_flight = 1;
        game.player_shots[0].active = FLAG_TRUE;
        game.player_shots[1] = Shot{150, 120, 8, 41, FLAG_TRUE, FLAG_TRUE};
        game.player_shots[2].active = FLAG_TRUE;
        put_enemy_shot(5, 170, 130, 58);
        game.stars[1] = Star{10.0f, 150.0f, 20};

        start_recording_frames();
        kill_player();
        stop_recording_frames();
        expect_flash(c.name, px, py, Shot{150, 120, 8, 41, FLAG_TRUE, FLAG_TRUE});

        const int lives_after = c.lives_before - 1;
        EXPECT_EQ(game.lives, lives_after) << c.name;
        EXPECT_EQ(effect_pan(SFX_DEATH), pan_for_x(px + 11)) << c.name;
        EXPECT_EQ(game.shots_in_flight, 0) << c.name;
        EXPECT_EQ(game.player_shots[0].active, 0) << c.name;
        EXPECT_EQ(game.player_shots[1].active, 0) << c.name;
        EXPECT_EQ(game.player_shots[2].active, -1) << c.name << ": only entries 0 and 1 change";
        EXPECT_EQ(game.enemy_shots[5].active, -1) << c.name << ": update_enemies clears them";

        // Shots and stars drawn for the flash are taken off again.
        EXPECT_EQ(set_pixels(150, 120, 150, 128), 0) << c.name << ": player's shot";
        EXPECT_EQ(set_pixels(170, 130, 170, 138), 0) << c.name << ": enemy shot";
        EXPECT_EQ(getpixel(game.back_buffer, 10, 150), 0) << c.name << ": star";

        // Live aliens stay drawn; the one over the ship has the first ship
        // sprite's outline cut out of it by the last, colour-0 flash.
        const Enemy &far = game.enemies[1];
        int far_wrong = 0, over_wrong = 0;
        for (int y = 0; y < far.h; ++y) {
            for (int x = 0; x < far.w; ++x) {
                int expected = sprite_pixel(far.sprite_base, x, y);
                far_wrong += getpixel(game.back_buffer, far.x + x, far.y + y) != expected;
            }
        }
        for (int y = 0; y < over_ship.h; ++y) {
            for (int x = 0; x < over_ship.w; ++x) {
                int sx = over_ship.x + x, sy = over_ship.y + y;
                int expected = sprite_pixel(over_ship.sprite_base, x, y);
                if (sprite_pixel(SPR_SHIP_1, sx - px, sy - py) != 0) {
                    expected = 0;
                }
                if (sy < game.screen_h) {
                    over_wrong += getpixel(game.back_buffer, sx, sy) != expected;
                }
            }
        }
        EXPECT_EQ(far_wrong, 0) << c.name << ": pixels of the far alien that differ";
        EXPECT_EQ(over_wrong, 0) << c.name << ": pixels of the alien over the ship that differ";
        const Enemy &dead = game.enemies[3];
        EXPECT_EQ(set_pixels(dead.x, dead.y, dead.x + dead.w - 1, dead.y + dead.h - 1), 0)
            << c.name << ": a dead alien is not drawn";

        // The rest of the ship's box is empty: the ship reappears only when
        // the frame is drawn.
        int ship_left = 0;
        for (int y = py; y < game.screen_h; ++y) {
            for (int x = px; x <= px + game.player_w; ++x) {
                bool under_alien = x >= over_ship.x && x < over_ship.x + over_ship.w &&
                                   y >= over_ship.y && y < over_ship.y + over_ship.h;
                ship_left += !under_alien && getpixel(game.back_buffer, x, y) != 0;
            }
        }
        EXPECT_EQ(ship_left, 0) << c.name << ": pixels left in the ship's box";

        // The panel shows one spare ship fewer.
        for (int n = 1; n <= std::max(c.lives_before, 1); ++n) {
            int x = game.screen_w - 22 * n;
            int pixels = set_pixels(x, 1, x + 21, 30);
            if (n <= lives_after) {
                EXPECT_GT(pixels, 0) << c.name << ": icon " << n << " still shown";
            } else {
                EXPECT_EQ(pixels, 0) << c.name << ": icon " << n << " gone";
            }
        }
    }
}

} // namespace

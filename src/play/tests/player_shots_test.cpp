// The player's shot: colour pulse, flight to the top, meeting an aliens'
// shot, hitting aliens through their transparent pixels, chipping bunkers,
// and the march speed-ups as the formation thins out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/game_state.h"
#include "app/sounds.h"
#include "app/sprites.h"
#include "play/player_shots.h"
#include "play/score_panel.h"
#include "tests/support/picture_compare.h"
#include "tests/support/test_support.h"

namespace
{

constexpr int FIXED = 120;   // a bunker pixel
constexpr int UNTOUCHED = 3; // a pan no effect of a shot is restarted with here

// Puts one shot in entry 1 with its tip at (x, y), 8 long, colour 39 and rising. The frame counter
// starts at 1, so a caller that adds one per update reaches the first colour step in its fourth
// update. The two pans are set to a marker value, which lets a test see afterwards whether either
// effect was started.
void set_shot(int x, int y)
{
    reset_play_state();
    game.frame_counter = 1;
    game.shots_in_flight = 1;
    game.player_shots[1] = Shot{x, y, 8, 39, FLAG_TRUE, FLAG_TRUE};
    voice_set_pan(game.voices[SFX_POP], UNTOUCHED);
    voice_set_pan(game.voices[SFX_PLUNK], UNTOUCHED);
}

// The panel as draw_score_panel leaves it on an empty picture.
Picture panel_only()
{
    Picture expected = blank_picture();
    BITMAP *back = game.back_buffer;
    // draw_score_panel draws into game.back_buffer, so that pointer is swapped for the call and
    // put back before returning; otherwise the game would go on drawing into the expected picture.
    // The score shown is the one held at this moment, so call this after the update under test.
    game.back_buffer = expected.get();
    draw_score_panel();
    game.back_buffer = back;
    return expected;
}

// Takes width and height from the sprite now in the slot, so a test's own sprite must be installed
// first. A destroyed alien gets its entry but no pixels, leaving nothing for a shot to hit there.
void place_alien(int index, int x, int y, int alive = FLAG_TRUE)
{
    BITMAP *sprite = game.sprite_slots[SPR_ALIEN_FIRST];
    game.enemies[index] = Enemy{x, y, sprite->w, sprite->h, SPR_ALIEN_FIRST, 0, 1, alive};
    if (alive == FLAG_TRUE) {
        draw_sprite_slot(x, y, SPR_ALIEN_FIRST);
    }
}

// Updates, one per frame, until the shot ends or the limit is reached.
int fly(int limit)
{
    int updates = 0;
    // The limit keeps a shot that never ends from hanging the test. The count returned includes
    // the update in which the shot ended, so fly(10) gives 1 when the very next update ends it.
    while (game.shots_in_flight != 0 && updates < limit) {
        update_player_shots();
        ++game.frame_counter;
        ++updates;
    }
    return updates;
}

// An alien 7 wide and 6 high whose column 3 is transparent except in its top
// two rows, with one more transparent pixel at (4, 4).
Picture holed_alien()
{
    return sprite_from_rows({
        "#######",
        "#######",
        "###.###",
        "###.###",
        "###..##",
        "###.###",
    });
}

} // namespace

TEST(PlayerShot, PulsesItsColourOneStepEveryFourthFrame)
{
    struct Checkpoint {
        uint32_t after_frame;
        int32_t colour;
        int32_t rising;
    };
    // The colour climbs from 39 to 47 in eight steps, by frame 32, and is back at 39 by frame 64.
    // The direction flips in the same update that reaches an end, so 47 already comes with falling
    // and 39 with rising.
    const Checkpoint checkpoints[] = {
        {1, 39, FLAG_TRUE},   {3, 39, FLAG_TRUE},   {4, 40, FLAG_TRUE},   {8, 41, FLAG_TRUE},
        {31, 46, FLAG_TRUE},  {32, 47, FLAG_FALSE}, {35, 47, FLAG_FALSE}, {36, 46, FLAG_FALSE},
        {60, 40, FLAG_FALSE}, {64, 39, FLAG_TRUE},  {68, 40, FLAG_TRUE},
    };
    set_shot(160, 235);
    // Declared outside the loop so that each checkpoint continues the same flight instead of
    // starting it again.
    uint32_t frame = 1;
    for (const Checkpoint &c : checkpoints) {
        for (; frame <= c.after_frame; ++frame) {
            game.frame_counter = frame;
            update_player_shots();
        }
        ASSERT_EQ(game.shots_in_flight, 1);
        EXPECT_EQ(game.player_shots[1].colour, c.colour) << "after frame " << c.after_frame;
        EXPECT_EQ(game.player_shots[1].colour_rising, c.rising) << "after frame " << c.after_frame;
    }
    // Two pixels per update: 235 - 136 = 99, still well below the top, so the shot lives through
    // every checkpoint.
    EXPECT_EQ(game.player_shots[1].y, 235 - 2 * 68);
}

TEST(PlayerShot, AShotThatMeetsNothingEndsInItsNinetySecondUpdate)
{
    set_shot(160, 207);
    // 207 - 2 * 91 = 25 is the last height still in flight; the next update carries the tip to 23
    // and ends the shot.
    EXPECT_EQ(fly(91), 91);
    EXPECT_EQ(game.shots_in_flight, 1);
    EXPECT_EQ(game.player_shots[1].y, 25);
    EXPECT_EQ(fly(10), 1);
    EXPECT_EQ(game.shots_in_flight, 0);
    EXPECT_EQ(game.player_shots[1].y, 23);
    EXPECT_EQ(game.player_shots[1].active, FLAG_TRUE) << "leaving the top keeps active";
    EXPECT_EQ(voice_get_pan(game.voices[SFX_PLUNK]), UNTOUCHED) << "no sound at the top";
    EXPECT_EQ(game.score, 0);
}

TEST(PlayerShot, MeetingAnAliensShotEndsBothForTenPoints)
{
    struct Case {
        const char *name;
        int start_y; // the player's tip, in column 150
        int other_slot;
        Shot other;
        bool met;
        int end_y; // the player's tip after the update
    };
    // An aliens' shot covers y to y + length, both ends included, and the tip is tested after each
    // one-pixel step. From 200 the steps are 199 and 198: a shot at 191 reaches down to 199 and is
    // met at once, one at 190 ends at 198 and is met at the second step. The case starting at 24
    // shows that at height 23 a meeting still counts and scores, although a shot alone would end
    // there.
    const Case cases[] = {
        {"spans the first step", 200, 1, {150, 191, 8, 55, FLAG_TRUE, FLAG_TRUE}, true, 199},
        {"bottom end at step two", 200, 80, {150, 190, 8, 55, FLAG_TRUE, FLAG_TRUE}, true, 198},
        {"top end at the tip", 200, 7, {150, 199, 8, 55, FLAG_TRUE, FLAG_TRUE}, true, 199},
        {"met above the top row", 24, 3, {150, 15, 8, 55, FLAG_TRUE, FLAG_TRUE}, true, 23},
        {"next column", 200, 1, {151, 195, 8, 55, FLAG_TRUE, FLAG_TRUE}, false, 198},
        {"not in flight", 200, 1, {150, 195, 8, 55, FLAG_TRUE, FLAG_FALSE}, false, 198},
        {"slot 81 is never used", 200, 81, {150, 195, 8, 55, FLAG_TRUE, FLAG_TRUE}, false, 198},
        {"above the tip", 200, 1, {150, 180, 8, 55, FLAG_TRUE, FLAG_TRUE}, false, 198},
    };
    for (const Case &c : cases) {
        set_shot(150, c.start_y);
        game.enemy_shots[c.other_slot] = c.other;
        // A bunker pixel where the tip is met: meeting a shot makes no probe.
        if (c.met) {
            putpixel(game.back_buffer, 150, c.end_y, FIXED);
        }
        update_player_shots();
        EXPECT_EQ(game.player_shots[1].y, c.end_y) << c.name;
        EXPECT_EQ(game.shots_in_flight, c.met ? 0 : 1) << c.name;
        EXPECT_EQ(game.player_shots[1].active, c.met ? FLAG_FALSE : FLAG_TRUE) << c.name;
        EXPECT_EQ(game.enemy_shots[c.other_slot].active, c.met ? FLAG_FALSE : c.other.active)
            << c.name;
        EXPECT_EQ(game.score, c.met ? 10 : 0) << c.name;
        if (c.met) {
            // The panel shows the new score at once; the bunker pixel is whole.
            Picture expected = panel_only();
            putpixel(expected.get(), 150, c.end_y, FIXED);
            EXPECT_EQ(first_difference(game.back_buffer, expected.get()), "") << c.name;
        }
    }
}

TEST(PlayerShot, OfTwoAliensShotsInItsWayTheLowerSlotIsMet)
{
    set_shot(160, 200);
    // The first step puts the tip at 199, inside both shots (192 to 200 and 195 to 203), so only
    // the slot order decides. The score of 10 shows that just one of them was met.
    game.enemy_shots[9] = Shot{160, 192, 8, 55, FLAG_TRUE, FLAG_TRUE};
    game.enemy_shots[4] = Shot{160, 195, 8, 55, FLAG_TRUE, FLAG_TRUE};
    update_player_shots();
    EXPECT_EQ(game.enemy_shots[4].active, FLAG_FALSE);
    EXPECT_EQ(game.enemy_shots[9].active, FLAG_TRUE);
    EXPECT_EQ(game.score, 10);
}

// The shot looks at pixels, not at the alien's box: column 103 is the sprite's column 3, which is
// transparent from row 2 down, so the tip passes 105 to 102 inside the box without a hit.
TEST(PlayerShot, FliesThroughTransparentPixelsAndHitsTheFirstVisibleOne)
{
    ScopedSprite alien(SPR_ALIEN_FIRST, holed_alien());
    set_shot(103, 112);
    game.columns = 1;
    game.rows = 1;
    place_alien(1, 100, 100);
    putpixel(game.back_buffer, 104, 104, FIXED); // shows through the alien
    game.march_period = 525;

    // Tips 111 .. 102 find only black; 101 is the alien's second row.
    EXPECT_EQ(fly(5), 5);
    EXPECT_EQ(game.player_shots[1].y, 102);
    EXPECT_EQ(fly(1), 1);
    EXPECT_EQ(game.shots_in_flight, 0);
    EXPECT_EQ(game.player_shots[1].y, 101);
    EXPECT_EQ(game.enemies[1].alive, FLAG_FALSE);
    EXPECT_EQ(game.player_shots[1].active, FLAG_TRUE) << "a kill leaves active as it was";
    EXPECT_EQ(game.score, 100);
    EXPECT_EQ(game.march_period, 525) << "no alien left: no speed-up";
    EXPECT_EQ(voice_get_pan(game.voices[SFX_POP]), pan_for_x(103));

    // The alien's visible pixels are gone; what showed through stays.
    Picture expected = panel_only();
    putpixel(expected.get(), 104, 104, FIXED);
    EXPECT_EQ(first_difference(game.back_buffer, expected.get()), "");
}

TEST(PlayerShot, APixelInTwoBoxesDestroysTheLowerLiveIndex)
{
    struct Case {
        const char *name;
        int first_alive;   // alien 2
        int expected_dead; // index destroyed
    };
    const Case cases[] = {
        {"both alive", FLAG_TRUE, 2},
        {"lower one already destroyed", FLAG_FALSE, 4},
    };
    ScopedSprite alien(SPR_ALIEN_FIRST, sprite_from_rows({"####", "####", "####"}));
    for (const Case &c : cases) {
        set_shot(101, 110);
        game.columns = 2;
        game.rows = 2;
        place_alien(1, 20, 30);
        place_alien(4, 100, 100);
        place_alien(2, 99, 101, c.first_alive);
        place_alien(3, 60, 30);
        fly(10);
        EXPECT_EQ(game.shots_in_flight, 0) << c.name;
        for (int i = 1; i <= 4; ++i) {
            bool dead_before = i == 2 && c.first_alive == FLAG_FALSE;
            bool dead = dead_before || i == c.expected_dead;
            EXPECT_EQ(game.enemies[i].alive, dead ? FLAG_FALSE : FLAG_TRUE)
                << c.name << ", alien " << i;
        }
    }
}

TEST(PlayerShot, TheBoxReachesOnePixelPastTheSprite)
{
    // The entry is marked destroyed on purpose: point_in_box judges the place alone, and its
    // caller has to check alive. The sprite fills columns 100 to 106 and rows 50 to 55, yet 107
    // and 56 still count as inside.
    Enemy e{100, 50, 7, 6, SPR_ALIEN_FIRST, 0, 0, FLAG_FALSE};
    struct Case {
        int px, py, inside;
    };
    const Case cases[] = {
        {100, 50, FLAG_TRUE},  {107, 56, FLAG_TRUE},  {107, 50, FLAG_TRUE},
        {100, 56, FLAG_TRUE},  {99, 53, FLAG_FALSE},  {108, 53, FLAG_FALSE},
        {103, 49, FLAG_FALSE}, {103, 57, FLAG_FALSE}, {103, 53, FLAG_TRUE},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(point_in_box(c.px, c.py, e), c.inside) << "(" << c.px << ", " << c.py << ")";
    }

    // So a bunker pixel in the column just right of a sprite destroys it,
    // and stays, since only the sprite's own pixels are erased.
    ScopedSprite alien(SPR_ALIEN_FIRST, holed_alien());
    set_shot(107, 112);
    game.columns = 1;
    game.rows = 1;
    place_alien(1, 100, 100);
    putpixel(game.back_buffer, 107, 104, FIXED);
    fly(10);
    EXPECT_EQ(game.enemies[1].alive, FLAG_FALSE);
    EXPECT_EQ(game.player_shots[1].y, 104);
    EXPECT_EQ(getpixel(game.back_buffer, 107, 104), FIXED);
    EXPECT_EQ(voice_get_pan(game.voices[SFX_PLUNK]), UNTOUCHED);
}

TEST(PlayerShot, ChipsANotchIntoABunkerAndReseedsFromTheClock)
{
    set_shot(160, 170);
    rectfill(game.back_buffer, 150, 150, 170, 165, FIXED);
    Picture untouched = copy_of(game.back_buffer);
    std::srand(1); // a state no clock seed gives
    std::rand();
    // The clock is read on both sides of the flight because the second may change in between; the
    // seed is then one of the values from before to after.
    time_t before = std::time(nullptr);
    fly(10);
    // This must be the first draw after the chip: it is the second number of the new sequence and
    // identifies the seed. Any other call to rand in between would break the search below.
    int next_draw = std::rand();
    time_t after = std::time(nullptr);

    EXPECT_EQ(game.shots_in_flight, 0);
    EXPECT_EQ(game.player_shots[1].y, 165);
    EXPECT_EQ(game.player_shots[1].active, FLAG_FALSE);
    EXPECT_EQ(voice_get_pan(game.voices[SFX_PLUNK]), pan_for_x(160));
    EXPECT_EQ(game.score, 0);

    // The generator was seeded with the clock of the chip: find that second.
    int chip_draw = -1;
    // Replays each possible seed: the first number is the one the chip used, the second must equal
    // next_draw. Since rand never returns a negative number, -1 can stand for not found.
    for (time_t t = before; t <= after; ++t) {
        std::srand(static_cast<unsigned>(t));
        int first = std::rand();
        if (std::rand() == next_draw) {
            chip_draw = first;
        }
    }
    ASSERT_NE(chip_draw, -1) << "the draw after the chip does not follow a clock seed";
    // The notch runs from the tip at 165 up to 164 or 163, depending on whether the draw is even
    // or odd, so it is two or three pixels high.
    int top = 165 - 1 - chip_draw % 2;
    Picture expected = copy_of(untouched.get());
    vline(expected.get(), 160, top, 165, 0);
    EXPECT_EQ(first_difference(game.back_buffer, expected.get()), "");

    // A second shot in the same column goes deeper into the notch.
    set_shot(160, 170);
    // Puts the notched bunker back after set_shot has reset the state. The second shot flies
    // through the black notch and stops at the first bunker pixel above it, for example 163 when
    // top is 164.
    blit(expected.get(), game.back_buffer, 0, 0, 0, 0, 320, 240);
    fly(10);
    EXPECT_EQ(game.player_shots[1].y, top - 1);
    EXPECT_EQ(getpixel(game.back_buffer, 160, top - 1), 0);
}

TEST(PlayerShot, TheMarchSpeedsUpWhenFiveThreeOrOneAliensAreLeft)
{
    struct Case {
        const char *name;
        int32_t period;
        int live_before;
        int32_t expected;
    };
    // Five, three and one left multiply the period by 13/21, 9/13 and 5/9, dropping the fraction:
    // 475 * 13 / 21 = 294.04 gives 294. A result under the floor is replaced by it: 125 * 13 / 21
    // = 77 gives 110. Other counts leave the period alone.
    const Case cases[] = {
        {"level 1, 5 left", 525, 6, 325},  {"level 1, 3 left", 325, 4, 225},
        {"level 1, 1 left", 225, 2, 125},  {"level 2, 5 left", 475, 6, 294},
        {"level 2, 3 left", 294, 4, 203},  {"level 2, 1 left", 203, 2, 112},
        {"floor at 5 left", 125, 6, 110},  {"floor at 3 left", 110, 4, 80},
        {"floor at 1 left", 80, 2, 50},    {"floor already reached", 50, 2, 50},
        {"level 9, 5 left", 1100, 6, 680}, {"4 left", 525, 5, 525},
        {"2 left", 525, 3, 525},           {"none left", 525, 1, 525},
        {"6 left", 525, 7, 525},
    };
    ScopedSprite alien(SPR_ALIEN_FIRST, sprite_from_rows({"####", "####", "####"}));
    for (const Case &c : cases) {
        set_shot(161, 40);
        game.columns = 9;
        game.rows = 1;
        game.march_period = c.period;
        for (int i = 1; i <= 9; ++i) {
            place_alien(i, 20 + 10 * i, 30, i <= c.live_before ? FLAG_TRUE : FLAG_FALSE);
        }
        // Moves alien 1 from the row into the shot's column, 161, so that it is always the one
        // destroyed and live_before drops by exactly one.
        place_alien(1, 160, 30);
        place_alien(0, 160, 30); // entry 0 never counts
        fly(10);
        ASSERT_EQ(game.enemies[1].alive, FLAG_FALSE) << c.name;
        EXPECT_EQ(count_live_enemies(), c.live_before - 1) << c.name;
        EXPECT_EQ(game.march_period, c.expected) << c.name;
    }
}

TEST(PlayerShot, EachSpeedUpIsTheWholeQuotientOrItsFloor)
{
    struct Step {
        int left;
        int32_t numerator, denominator, floor;
    };
    const Step steps[] = {{5, 13, 21, 110}, {3, 9, 13, 80}, {1, 5, 9, 50}};
    for (const Step &s : steps) {
        for (int32_t period = 1; period < 5000; ++period) {
            // The product comes first, then the whole-number division; 13 / 21 on its own would be
            // 0. The floor holds even for a period already below it, so 1 with five left becomes
            // 110.
            int32_t whole = std::max(period * s.numerator / s.denominator, s.floor);
            ASSERT_EQ(march_period_after_hit(period, s.left), whole)
                << "period " << period << ", " << s.left << " left";
        }
    }
    for (int left : {0, 2, 4, 6, 40}) {
        EXPECT_EQ(march_period_after_hit(777, left), 777) << left << " left";
    }
}

// One frame over the back buffer: what erasing takes off, the order in which
// objects are drawn over each other, the stars behind them, and what the
// shot's pixel probe sees in between.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/resources.h"
#include "play/frame_drawing.h"
#include "play/player_shots.h"
#include "play/ship_control.h"
#include "play/starfield.h"
#include "tests/support/picture_compare.h"
#include "tests/support/test_support.h"

namespace
{

constexpr int FIXED = 120; // a pixel of the fixed picture (bunker, ground)

// A solid 5x4 alien in colour 150 + (colour - 'a').
Picture block(char colour)
{
    std::string row(5, colour);
    return sprite_from_rows({row.c_str(), row.c_str(), row.c_str(), row.c_str()});
}

// A scene where every moving object overlaps the next one in column 110:
// the ship (rows 215..), the player's shot (207..215), an aliens' shot
// (200..208) and an alien, a 5x4 block (198..201). The first and last slots
// of the aliens' shots and of the formation are used; some entries that must
// not be drawn are filled in too.
void set_scene()
{
    reset_play_state();
    game.frame_counter = 1;
    game.player_x = 100;
    game.player_y = 215;
    game.player_w = 23;
    game.player_h = 25;
    game.player_frame = 1;
    game.shots_in_flight = 1;
    game.player_shots[1] = Shot{110, 207, 8, 41, FLAG_TRUE, FLAG_TRUE};
    game.player_shots[2] = Shot{60, 100, 8, 42, FLAG_TRUE, FLAG_TRUE};
    game.enemy_shots[1] = Shot{110, 200, 8, 57, FLAG_TRUE, FLAG_TRUE};
    game.enemy_shots[5] = Shot{200, 150, 8, 58, FLAG_TRUE, FLAG_FALSE};
    game.enemy_shots[ENEMY_SHOT_SLOTS] = Shot{240, 150, 8, 56, FLAG_TRUE, FLAG_TRUE};
    game.enemy_shots[ENEMY_SHOT_SLOTS + 1] = Shot{220, 150, 8, 59, FLAG_TRUE, FLAG_TRUE};
    game.columns = 3;
    game.rows = 1;
    game.enemies[0] = Enemy{20, 60, 5, 4, SPR_ALIEN_FIRST, 0, 0, FLAG_TRUE};
    game.enemies[1] = Enemy{108, 198, 5, 4, SPR_ALIEN_FIRST, 1, 0, FLAG_TRUE};
    game.enemies[2] = Enemy{200, 100, 5, 4, SPR_ALIEN_FIRST, 0, 0, FLAG_FALSE};
    game.enemies[3] = Enemy{40, 60, 5, 4, SPR_ALIEN_FIRST, 0, 0, FLAG_TRUE};
    game.enemies[4] = Enemy{70, 60, 5, 4, SPR_ALIEN_FIRST, 0, 0, FLAG_TRUE};
    for (int i = 1; i <= STAR_COUNT; ++i) {
        game.stars[i] = Star{5.0f, 239.0f, 16}; // all on one pixel of the empty floor
    }
    game.stars[1] = Star{50.0f, 100.0f, 20};  // open sky
    game.stars[2] = Star{109.0f, 199.0f, 21}; // under the alien
    game.stars[3] = Star{110.0f, 212.0f, 22}; // under the player's shot
    game.stars[4] = Star{30.0f, 210.0f, 23};  // on a pixel of the fixed picture
    putpixel(game.back_buffer, 30, 210, FIXED);
}

} // namespace

class FrameDrawing : public testing::Test
{
  protected:
    ScopedSprite frame0{SPR_ALIEN_FIRST, block('a')};
    ScopedSprite frame1{SPR_ALIEN_FIRST + 1, block('b')};
};

TEST_F(FrameDrawing, LaterObjectsCoverEarlierOnesAndStarsShowOnlyOnBlack)
{
    set_scene();
    draw_moving_objects();

    Picture expected = blank_picture();
    BITMAP *e = expected.get();
    putpixel(e, 30, 210, FIXED);
    draw_sprite(e, game.sprite_slots[SPR_SHIP_2], 100, 215);
    vline(e, 110, 207, 215, 41);
    vline(e, 110, 200, 208, 57);
    vline(e, 240, 150, 158, 56);
    rectfill(e, 108, 198, 112, 201, 151);
    rectfill(e, 40, 60, 44, 63, 150);
    putpixel(e, 50, 100, 20);
    putpixel(e, 5, 239, 16);
    EXPECT_EQ(first_difference(game.back_buffer, e), "");

    struct Probe {
        const char *what;
        int x, y, colour;
    };
    const Probe probes[] = {
        {"alien over the aliens' shot", 110, 200, 151},
        {"alien over a star", 109, 199, 151},
        {"aliens' shot over the player's", 110, 208, 57},
        {"player's shot below the aliens' shot", 110, 209, 41},
        {"player's shot over a star", 110, 212, 41},
        {"player's shot over the ship", 110, 215, 41},
        {"fixed picture under a star", 30, 210, FIXED},
        {"star in open sky", 50, 100, 20},
        {"player's shot 2 not in flight", 60, 104, 0},
        {"inactive aliens' shot", 200, 154, 0},
        {"the last aliens' shot slot", 240, 154, 56},
        {"aliens' shot past the last slot", 220, 154, 0},
        {"dead alien", 202, 101, 0},
        {"alien entry 0", 22, 61, 0},
        {"the formation's last member", 42, 61, 150},
        {"alien beyond the formation", 72, 61, 0},
    };
    for (const Probe &p : probes) {
        EXPECT_EQ(getpixel(game.back_buffer, p.x, p.y), p.colour) << p.what;
    }
}

TEST_F(FrameDrawing, ErasingTakesOffTheShotsAndEveryStarPositionOnly)
{
    set_scene();
    // Pixels of things erasing must not touch.
    vline(game.back_buffer, 200, 150, 158, 58);
    vline(game.back_buffer, 220, 150, 158, 59);
    vline(game.back_buffer, 60, 100, 108, 42);
    draw_moving_objects();
    Picture expected = copy_of(game.back_buffer);

    erase_moving_objects();

    BITMAP *e = expected.get();
    vline(e, 110, 207, 215, 0);
    vline(e, 110, 200, 208, 0); // also the alien's pixels in that column, for now
    vline(e, 240, 150, 158, 0);
    for (int i = 1; i <= STAR_COUNT; ++i) {
        putpixel(e, static_cast<int>(game.stars[i].x), static_cast<int>(game.stars[i].y), 0);
    }
    EXPECT_EQ(first_difference(game.back_buffer, e), "");
    EXPECT_EQ(getpixel(game.back_buffer, 30, 210), 0) << "fixed pixel under a star";
    EXPECT_EQ(getpixel(game.back_buffer, 110, 201), 0) << "alien pixel under the aliens' shot";
    EXPECT_EQ(getpixel(game.back_buffer, 111, 201), 151) << "rest of the alien";
}

TEST_F(FrameDrawing, AStarShowsAgainOnceTheObjectOverItHasMoved)
{
    set_scene();
    draw_moving_objects();
    erase_moving_objects();
    game.enemies[1].x = 130;
    game.shots_in_flight = 0;
    draw_moving_objects();
    EXPECT_EQ(getpixel(game.back_buffer, 109, 199), 21);
    EXPECT_EQ(getpixel(game.back_buffer, 110, 212), 22);
    // The fixed pixel at a star's place was cleared by the first erase and
    // shows the star from now on.
    EXPECT_EQ(getpixel(game.back_buffer, 30, 210), 23);
}

TEST_F(FrameDrawing, ANewShotIsFirstDrawnTwoPixelsAboveWhereItStarted)
{
    reset_play_state();
    game.frame_counter = 1;
    game.player_x = 100;
    game.player_y = 215;
    game.player_w = 23;
    game.player_h = 25;
    vline(game.back_buffer, 112, 207, 214, FIXED);
    hold_key(KEY_SPACE, true);
    handle_input();
    release_all_keys();
    ASSERT_EQ(game.shots_in_flight, 1);

    erase_moving_objects();
    // Taken off at its starting place although it was never drawn there.
    EXPECT_EQ(count_colour(game.back_buffer, 112, 207, 112, 215, 0), 9);

    update_player_shots();
    draw_moving_objects();
    EXPECT_EQ(game.shots_in_flight, 1);
    EXPECT_EQ(getpixel(game.back_buffer, 112, 204), 0);
    EXPECT_EQ(count_colour(game.back_buffer, 112, 205, 112, 213, 39), 9);
    EXPECT_EQ(getpixel(game.back_buffer, 112, 214), 0);
}

TEST_F(FrameDrawing, TheShotsProbeSeesNeitherStarsNorShots)
{
    set_scene();
    game.player_shots[1] = Shot{160, 150, 8, 41, FLAG_TRUE, FLAG_TRUE};
    game.enemy_shots[4] = Shot{161, 140, 8, 57, FLAG_TRUE, FLAG_TRUE};
    game.stars[1] = Star{160.0f, 149.0f, 20}; // the tip's next two rows
    game.stars[2] = Star{160.0f, 148.0f, 21};
    game.stars[3] = Star{160.0f, 146.0f, 22};
    draw_moving_objects();
    ASSERT_EQ(getpixel(game.back_buffer, 160, 149), 20);

    erase_moving_objects();
    update_player_shots();
    EXPECT_EQ(game.shots_in_flight, 1);
    EXPECT_EQ(game.player_shots[1].y, 148);
    draw_moving_objects();
    EXPECT_EQ(count_colour(game.back_buffer, 160, 148, 160, 156, 41), 9);
    EXPECT_EQ(getpixel(game.back_buffer, 160, 146), 22);
    EXPECT_EQ(game.stars[1].x, 160.0f);
    EXPECT_EQ(game.stars[1].y, 149.0f);
}

TEST(Starfield, PlacesEachStarFromThreeDrawsInOrder)
{
    reset_play_state();
    std::srand(4321);
    std::vector<int> draws;
    for (int i = 0; i < 3 * STAR_COUNT; ++i) {
        draws.push_back(std::rand());
    }
    std::srand(4321);
    init_starfield();
    for (int i = 1; i <= STAR_COUNT; ++i) {
        const Star &s = game.stars[i];
        int first = 3 * (i - 1);
        EXPECT_EQ(s.x, static_cast<float>(draws[first] % 320)) << "star " << i;
        EXPECT_EQ(s.y, static_cast<float>(draws[first + 1] % 165 + 20)) << "star " << i;
        EXPECT_EQ(s.colour, draws[first + 2] % 10 + 16) << "star " << i;
    }
    EXPECT_EQ(game.stars[0].colour, 0) << "entry 0 is not a star";
}

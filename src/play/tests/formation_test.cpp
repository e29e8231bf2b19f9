// The formation's march, its timing, the queries on live columns and rows,
// and the ways a level ends inside update_enemies: invasion, clearing and a
// lost last ship.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "play/formation.h"
#include "play/tests/formation_fixture.h"
#include "tests/support/frame_recorder.h"
#include "tests/support/test_support.h"

using namespace fixture;

namespace
{

// One formation with some members dead, and the answers expected of the four queries. Members are
// numbered from 1 row by row, the way member() does it: with 4 columns, member 7 is row 2, column
// 3.
struct QueryCase {
    const char *name;
    int columns, rows;
    std::vector<int> dead; // member numbers
    // Columns and rows count from 1, and all_dead is a flag value, -1 for true. With nobody left
    // the searches end at opposite limits: 0 for the rightmost column and the lowest row, but the
    // column count, 4, for the leftmost column.
    int rightmost, leftmost, lowest, all_dead;
};

TEST(FormationQueries, FindTheLiveEdgesOfTheFormation)
{
    const QueryCase cases[] = {
        {"all alive", 4, 3, {}, 4, 1, 3, 0},
        {"columns 1 and 2 gone", 4, 3, {1, 2, 5, 6, 9, 10}, 4, 3, 3, 0},
        {"column 4 only its bottom member left", 4, 3, {4, 8}, 4, 1, 3, 0},
        {"bottom row gone", 4, 3, {9, 10, 11, 12}, 4, 1, 2, 0},
        {"only member 7 left", 4, 3, {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12}, 3, 3, 2, 0},
        {"single row of nine, outer two gone", 9, 1, {1, 9}, 8, 2, 1, 0},
        {"nobody left", 4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0, 4, 0, -1},
    };
    for (const QueryCase &c : cases) {
        start_play(c.columns, c.rows);
        for (int n : c.dead) {
            game.enemies[n].alive = FLAG_FALSE;
        }
        // Entries outside the formation never count, whatever they hold.
        game.enemies[0].alive = FLAG_TRUE;
        // For 4 x 3 this is entry 13. The case with nobody left leans on it most: a search that
        // took in either neighbour would find a live alien and no longer answer -1.
        game.enemies[c.columns * c.rows + 1].alive = FLAG_TRUE;
        EXPECT_EQ(rightmost_live_column(), c.rightmost) << c.name;
        EXPECT_EQ(leftmost_live_column(), c.leftmost) << c.name;
        EXPECT_EQ(lowest_live_row(), c.lowest) << c.name;
        EXPECT_EQ(all_aliens_dead(), c.all_dead) << c.name;
    }
}

// The counted slots are 1 to 80. Of the seven filled here, 0, 81 and 99 lie outside that range and
// slot 2 loses its true flag, which leaves 1, 40 and 80.
TEST(FormationQueries, CountOnlyShotsInTheUsedSlots)
{
    start_play(4, 3);
    for (int slot : {0, 1, 2, 40, 80, 81, 99}) {
        put_enemy_shot(slot, 100, 50);
    }
    game.enemy_shots[2].active = 1; // not the true flag
    EXPECT_EQ(count_enemy_shots(), 3);
}

// One march step from a chosen position. The formation is level 1's block;
// edge_x places the live column nearest the side the formation walks toward:
// its x for leftward cases, its x + w for rightward ones.
struct SideCase {
    const char *name;
    int direction;
    std::vector<int> dead_columns;
    int edge_column;
    int edge_x;
    // A turn takes the place of the sideways step: the formation goes down 7 pixels and reverses.
    // Otherwise it moves 10 pixels and stays at its height.
    bool drops;
};

// A step is 10 pixels and may end exactly on the side. Leftward, x 10 goes to 0 and is allowed,
// while x 5 would go to -5 and turns. Rightward, an edge at 310 goes to 320 and is allowed, while
// 311 would reach 321 and turns.
TEST(FormationMarch, TurnsOnlyWhenALiveColumnWouldPassTheSide)
{
    const SideCase cases[] = {
        {"left, column 1 at x 5 turns", 2, {}, 1, 5, true},
        {"left, column 1 at x 15 steps", 2, {}, 1, 15, false},
        {"left, column 1 at x 10 steps to the very edge", 2, {}, 1, 10, false},
        {"left, columns 1-2 gone, column 3 at x 7 turns", 2, {1, 2}, 3, 7, true},
        {"left, columns 1-2 gone, column 3 at x 17 steps", 2, {1, 2}, 3, 17, false},
        {"right, column 4 ending at 311 turns", 1, {}, 4, 311, true},
        {"right, column 4 ending at 310 steps to the very edge", 1, {}, 4, 310, false},
        {"right, columns 3-4 gone, column 2 ending at 311 turns", 1, {3, 4}, 2, 311, true},
        {"right, columns 3-4 gone, column 2 ending at 301 steps", 1, {3, 4}, 2, 301, false},
    };
    for (const SideCase &c : cases) {
        start_play(4, 3);
        // The width depends on the column's alien kind, so a first formation is set up just to
        // read it; the second start_play then puts the block where the case wants it.
        int edge_w = game.enemies[c.edge_column].w;
        int edge_left = c.direction == 2 ? c.edge_x : c.edge_x - edge_w;
        // Works back from the edge column to column 1. Column 3 at x 7 gives 7 - 62 = -55, so the
        // dead columns to its left stand off the screen, as they do in play.
        int x0 = edge_left - 31 * (c.edge_column - 1);
        start_play(4, 3, x0, 60);
        for (int column : c.dead_columns) {
            kill_column(column);
        }
        game.march_direction = c.direction;
        game.march_period = 100; // a step every 10 frames
        game.frame_counter = 9;
        const int cooldowns[] = {0, 1, 9};
        // Has to be a snapshot of the places before the step. Only x and y are compared with it,
        // so the cooldowns and frames changed below do not matter.
        auto before = game.enemies;
        for (int n = 1; n <= 12; ++n) {
            // Mixes the three cooldowns and both animation frames over the members, so that a
            // member handled with another one's values shows up.
            game.enemies[n].cooldown = cooldowns[n % 3];
            game.enemies[n].frame = n % 2;
        }

        update_enemies();

        int dx = c.drops ? 0 : (c.direction == 1 ? 10 : -10);
        int dy = c.drops ? 7 : 0;
        // Swaps the two directions: 3 - 1 is 2 and 3 - 2 is 1.
        int direction = c.drops ? 3 - c.direction : c.direction;
        EXPECT_EQ(game.march_direction, direction) << c.name;
        EXPECT_EQ(game.formation_drop, c.drops ? -1 : 0) << c.name;
        for (int n = 1; n <= 12; ++n) {
            const Enemy &e = game.enemies[n];
            // Dead members are carried along with the live ones.
            EXPECT_EQ(e.x, before[n].x + dx) << c.name << ", member " << n << " x";
            EXPECT_EQ(e.y, before[n].y + dy) << c.name << ", member " << n << " y";
            EXPECT_EQ(e.frame, 1 - n % 2) << c.name << ", member " << n << " frame";
            // A cooldown stops at 0: of the starting values 0, 1 and 9 come 0, 0 and 8.
            int cooldown = cooldowns[n % 3] > 0 ? cooldowns[n % 3] - 1 : 0;
            EXPECT_EQ(e.cooldown, cooldown) << c.name << ", member " << n << " cooldown";
        }
        EXPECT_EQ(game.enemies[13].x, before[13].x) << c.name << ": beyond the formation";
    }
}

// Starting at x 5 and walking left, the step in frame 5 turns the formation and takes it from y 60
// to 67. The steps in frames 10 and 15 go right without dropping again, which shows that one turn
// costs one drop.
TEST(FormationMarch, StepsBackTheOtherWayAfterADrop)
{
    start_play(4, 3, 5, 60);
    game.march_direction = 2;
    game.march_period = 50; // a step every 5 frames
    game.frame_counter = 0;
    std::vector<int> xs, ys;
    for (int frame = 1; frame <= 15; ++frame) {
        update_enemies();
        if (frame % 5 == 0) {
            xs.push_back(game.enemies[1].x);
            ys.push_back(game.enemies[1].y);
        }
    }
    EXPECT_EQ(xs, (std::vector<int>{5, 15, 25}));
    EXPECT_EQ(ys, (std::vector<int>{67, 67, 67}));
    EXPECT_EQ(game.march_direction, 1);
}

// frames_to_step counts calls of update_enemies up to and including the one that makes the step.
struct TimingCase {
    const char *name;
    uint32_t frame_counter;
    int march_period;
    int frames_to_step;
};

// The step comes when the raised frame counter is a multiple of a tenth of march_period, not a
// fixed time after the last step. Period 270 means every 27 frames: from 52 the next multiple is
// 54, 2 frames on. Period 300 means every 30: from 104 it is 120, 16 frames on. Periods 525 and
// 125 act as 52 and 12 frames.
TEST(FormationMarch, StepsOnMultiplesOfThePeriod)
{
    const TimingCase cases[] = {
        {"level 1 from its start: the 51st frame", 1, 525, 51},
        {"level 8 from its start", 1, 125, 11},
        {"period lowered just after a step", 52, 270, 2},
        {"period lowered, next multiple comes later", 104, 300, 16},
        {"the fastest period", 7, 50, 3},
        {"the frame count wraps around to 0", UINT32_MAX - 1, 100, 2},
    };
    for (const TimingCase &c : cases) {
        start_play(4, 3);
        game.frame_counter = c.frame_counter;
        game.march_period = c.march_period;
        int frames = 0;
        // A step flips the animation frame, so the first change from 0 marks it. The limit of 200
        // ends the loop when no step comes.
        while (game.enemies[1].frame == 0 && frames < 200) {
            update_enemies();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames_to_step) << c.name;
        EXPECT_EQ(game.enemies[1].x, 15) << c.name << ": one step right";
        // Unsigned addition wraps here just as the counter does: UINT32_MAX - 1 plus 2 frames is
        // 0, which counts as a multiple of the period.
        EXPECT_EQ(game.frame_counter, c.frame_counter + static_cast<uint32_t>(frames)) << c.name;
    }
}

// The ship's picture follows from its place, (player_x / 5) % 2: 27 gives 5 and so picture 1, 30
// gives 6 and picture 0, 277 gives 55 and picture 1.
TEST(FormationFrame, ErasesFormationAndShipButLeavesTheRest)
{
    struct Case {
        int player_x;
        int player_frame;
    };
    for (Case c : {Case{27, 1}, Case{30, 0}, Case{277, 1}}) {
        start_play(4, 3);
        game.player_x = c.player_x;
        // Starts with the other picture, so the check below passes only if the update sets the
        // value.
        game.player_frame = 1 - c.player_frame;
        draw_formation();
        const int px = game.player_x, py = game.player_y;
        const int right = px + game.player_w, bottom = game.screen_h - 1;
        // Paints the ship's box and a rim one pixel wide on three sides. The box reaches the last
        // screen row, so there is no rim below it. The rim must survive the erasing.
        rectfill(game.back_buffer, px - 1, py - 1, right + 1, bottom, 9);

        update_enemies();

        EXPECT_EQ(game.player_frame, c.player_frame) << "player_x " << px;
        EXPECT_EQ(set_pixels(0, 20, game.screen_w - 1, 150), 0) << "formation left behind";
        EXPECT_EQ(set_pixels(px, py, right, bottom), 0) << "ship box, player_x " << px;
        // The erased box includes column player_x + player_w, so it is player_w + 1 columns wide;
        // with a rim pixel at each end the row holds player_w + 3.
        EXPECT_EQ(set_pixels(px - 1, py - 1, right + 1, py - 1), game.player_w + 3)
            << "row above the ship";
        EXPECT_EQ(set_pixels(right + 1, py, right + 1, bottom), bottom - py + 1)
            << "column right of the box";
        EXPECT_EQ(set_pixels(px - 1, py, px - 1, bottom), bottom - py + 1)
            << "column left of the box";
    }
}

// A bottom edge at 217 is still in the air; 218 is a landing. In the second case row 3 ends at
// 244, and row 2, one row step of 27 higher, at 217, so only the dead row is past the line.
TEST(FormationInvasion, OnlyTheLowestLiveRowCanLand)
{
    struct Case {
        const char *name;
        int row_3_bottom; // y + h of the last column's kind, which decides
        bool row_3_dead;
    };
    const Case cases[] = {
        {"row 3 down to 217: not yet", 217, false},
        {"row 3 gone and past the line, row 2 down to 217", 244, true},
    };
    for (const Case &c : cases) {
        start_play_with_bottom_row_at(c.row_3_bottom);
        if (c.row_3_dead) {
            kill_row(3);
        }
        update_enemies();
        EXPECT_EQ(game.lives, 3) << c.name;
        EXPECT_EQ(game.level_over, 0) << c.name;
    }
}

TEST(FormationInvasion, LandingCostsAShipAndRestartsTheLevel)
{
    start_play_with_bottom_row_at(218); // bottom row one pixel past the line
    game.level = 4;
    // Slots 1 and 80 are the ends of the counted range, so clearing has to reach both.
    put_enemy_shot(1, 100, 60);
    put_enemy_shot(80, 200, 90);
    game.march_period = 100;
    game.frame_counter = 9; // the landing frame is also a march frame

    update_enemies();

    EXPECT_EQ(game.lives, 2);
    EXPECT_EQ(game.level_over, -1);
    EXPECT_EQ(game.level, 4) << "the same level starts again";
    EXPECT_EQ(game.quit_to_menu, 0);
    EXPECT_EQ(count_enemy_shots(), 0);
    // The death sound is panned from the ship's middle, 11 pixels into its 23. A voice that was
    // not restarted would still hold UNTOUCHED_PAN.
    EXPECT_EQ(effect_pan(SFX_DEATH), pan_for_x(game.player_x + 11));
    // The aliens kill_player drew for its flash are gone again; the loop's
    // drawing puts them back at their new places.
    EXPECT_EQ(set_pixels(0, 25, game.screen_w - 1, 239), 0);
    EXPECT_EQ(game.enemies[1].x, 15) << "the march step still ran";
}

TEST(FormationInvasion, AShotAndALandingInOneFrameCostTwoShips)
{
    start_play_with_bottom_row_at(230, 120); // clear of the ship's columns
    int x = game.player_x + 5;
    // The shot moves down one pixel before it is tested: 207 becomes 208, and with its length of 8
    // the tip is at 216, which is player_y + 1.
    put_enemy_shot(1, x, game.player_y - 8); // its tip reaches player_y + 1
    // The test draws no ship, so one coloured pixel under the tip gives the shot something to
    // strike.
    putpixel(game.back_buffer, x, game.player_y + 1, 12);

    update_enemies();

    EXPECT_EQ(game.lives, 1);
    EXPECT_EQ(game.level_over, -1);
    EXPECT_EQ(game.quit_to_menu, 0);
    EXPECT_EQ(count_enemy_shots(), 0);
}

TEST(FormationClearing, TheLastHitEndsTheLevelWithoutALanding)
{
    start_play_with_bottom_row_at(230); // dead, but below the line
    for (int n = 1; n <= 12; ++n) {
        game.enemies[n].alive = FLAG_FALSE;
    }
    game.level = 10;
    // With odds this short a fire draw would be likely to show; the random sequence below tells
    // whether one was made.
    game.fire_odds = 1;
    rectfill(game.back_buffer, 0, 0, game.screen_w - 1, game.screen_h - 1, 7);
    // Seeding twice with one value replays the sequence. If the update took a random number, the
    // next rand() would no longer equal first_draw.
    std::srand(777);
    int first_draw = std::rand();
    std::srand(777);

    update_enemies();

    EXPECT_EQ(std::rand(), first_draw) << "no fire draw in the frame that clears the level";
    EXPECT_EQ(game.lives, 3);
    EXPECT_EQ(game.level, 11);
    EXPECT_EQ(game.level_over, -1);
    EXPECT_EQ(game.quit_to_menu, 0);
    EXPECT_EQ(count_enemy_shots(), 0);
    // Everything between the panel and the bunkers is cleared, across the width.
    EXPECT_EQ(set_pixels(0, 25, game.screen_w - 1, 184), 0);
    EXPECT_EQ(set_pixels(0, 24, game.screen_w - 1, 24), game.screen_w);
    EXPECT_EQ(set_pixels(0, 185, game.screen_w - 1, 185), game.screen_w);
}

// update_enemies moves the aliens' shot down one pixel, from 100 to 101, and keeps it active,
// while the player's shot stays at y 90. The picture is checked against these places.
TEST(FormationClearing, ShotsInFlightAreLeftForTheNextLevelStart)
{
    start_play(4, 3);
    for (int n = 1; n <= 12; ++n) {
        game.enemies[n].alive = FLAG_FALSE;
    }
    put_enemy_shot(3, 100, 100);
    game.shots_in_flight = 1;
    game.player_shots[1] = Shot{150, 90, 8, 41, FLAG_TRUE, FLAG_TRUE};
    game.player_frame = 1;
    start_recording_frames();
    update_enemies();
    stop_recording_frames();
    EXPECT_EQ(game.level_over, -1);
    EXPECT_EQ(game.enemy_shots[3].active, -1);
    EXPECT_EQ(game.enemy_shots[3].y, 101);

    // The one picture shown before the fade still has the ship and both shots.
    const std::vector<RecordedFrame> &frames = recorded_frames();
    // Must be an assertion that stops the test, because frames[0] is read next.
    ASSERT_EQ(frames.size(), 1u) << "pictures shown by the cleared level";
    const RecordedFrame &shown = frames[0];
    BITMAP *ship = game.sprite_slots[SPR_SHIP_1 + (game.player_x / 5) % 2];
    int ship_wrong = 0;
    for (int y = 0; y < ship->h; ++y) {
        for (int x = 0; x < ship->w; ++x) {
            int colour = getpixel(ship, x, y);
            // Colour 0 is transparent in a sprite, so only the ship's solid pixels are compared.
            // Each wrong one adds 1, giving a single total in place of a message per pixel.
            ship_wrong += colour != 0 && shown.at(game.player_x + x, game.player_y + y) != colour;
        }
    }
    EXPECT_EQ(ship_wrong, 0) << "ship pixels missing from the last picture";
    // A shot of length 8 covers both its end rows, hence nine pixels.
    for (int y = 0; y <= 8; ++y) {
        EXPECT_EQ(shown.at(100, 101 + y), 55) << "alien's shot, row " << y;
        EXPECT_EQ(shown.at(150, 90 + y), 41) << "player's shot, row " << y;
    }
}

// The keys one game-over story takes when the score makes no high-score entry:
// one to leave the story, one that ends the table's colour cycling (and stays
// waiting in the buffer). A second story would find no key and end the test
// program with an error.
void script_one_game_over()
{
    press_key(KEY_SPACE, ' ');
    press_key_after_polls(KEY_SPACE, ' ', 3);
}

// With lives at 0 the ship in play is the last one, and losing it gives -1. The frame is also a
// march frame, so member 1 staying at x 5 shows that the update stops before the march.
TEST(FormationGameOver, LandingOnTheLastShipEndsTheGame)
{
    start_play_with_bottom_row_at(218);
    game.lives = 0;
    game.march_period = 100;
    game.frame_counter = 9;
    script_one_game_over();

    update_enemies();

    EXPECT_EQ(game.lives, -1);
    EXPECT_EQ(game.quit_to_menu, -1);
    EXPECT_EQ(keys_left(), 1) << "the story ran once and took its keys";
    EXPECT_EQ(game.enemies[1].x, 5) << "an ended game does not march";
}

TEST(FormationGameOver, AFatalShotAndALandingInOneFrameEndTheGameOnce)
{
    start_play_with_bottom_row_at(218, 120); // clear of the ship's columns
    game.lives = 0;
    // Together with the tip's row this is the top right corner of the ship's box, the outermost
    // place that still counts as a hit.
    int x = game.player_x + game.player_w;   // the box includes this column
    put_enemy_shot(1, x, game.player_y - 9); // its tip reaches player_y
    put_enemy_shot(2, 150, 100);
    putpixel(game.back_buffer, x, game.player_y, 12);
    game.fire_odds = 1;
    std::srand(99);
    int first_draw = std::rand();
    std::srand(99);
    // The keys must be scripted before the update, since the game-over story runs inside that call
    // and reads them there.
    script_one_game_over();

    update_enemies();

    EXPECT_EQ(game.lives, -1) << "the ended game loses no second ship to the landing";
    EXPECT_EQ(game.quit_to_menu, -1);
    EXPECT_EQ(keys_left(), 1) << "the story ran once and took its keys";
    EXPECT_EQ(count_enemy_shots(), 0);
    EXPECT_EQ(std::rand(), first_draw) << "an ended game does not fire";
}

} // namespace

// Level set-up: each level's formation, bunkers and caption from the level
// table, the reset of shots and ship, and what start_level leaves alone.
#include <gtest/gtest.h>

#include <vector>

#include "app/game_state.h"
#include "app/sprites.h"
#include "play/level.h"
#include "play/score_panel.h"
#include "tests/support/pad_steps.h"
#include "tests/support/picture_compare.h"
#include "tests/support/test_support.h"

namespace
{

// Differs from both flag values and from what start_level is expected to write, so a field still
// holding it was left alone.
constexpr int32_t MARK = 77;

// What one level should set up. rightmost_x and bottom_y are the top-left corners of the last
// column and row, not their far edges: 4 columns give 5 + 31 * 3 = 98, and 3 rows give 26 + 27 * 2
// = 80.
struct LevelRow {
    int32_t level;
    int32_t columns;
    int32_t rows;
    int32_t march_period;
    int32_t fire_odds;
    int32_t rightmost_x;
    int32_t bottom_y;
    std::vector<int> bunker_xs;
    const char *caption;
};

// Ordered by level, so level n is at index n - 1; the restart test relies on this when it takes
// LEVELS[1] for level 2.
const LevelRow LEVELS[] = {
    {1, 4, 3, 525, 47, 98, 80, {26, 106, 186, 266}, "Level One"},
    {2, 5, 3, 475, 42, 129, 80, {39, 146, 252}, "Level Two"},
    {3, 4, 4, 400, 35, 98, 107, {39, 146, 252}, "Level Three"},
    {4, 5, 4, 325, 30, 129, 107, {26, 266}, "Level Four"},
    {5, 6, 3, 270, 25, 160, 80, {66, 226}, "Level Five"},
    {6, 7, 4, 300, 20, 191, 107, {146}, "Level Six"},
    {7, 6, 5, 325, 20, 160, 134, {26, 266}, "Level Seven"},
    {8, 9, 1, 125, 4, 253, 26, {18, 82, 146, 210, 274}, "Level Eight"},
    {9, 8, 5, 1100, 7, 222, 134, {18, 82, 146, 210, 274}, "Level Nine"},
    {10, 4, 6, 300, 8, 98, 161, {66, 226}, "Level Ten"},
};

// Fills everything start_level must leave alone with a marker, and dirties
// the back buffer the way a played level leaves it.
void prepare_played_state(int32_t level)
{
    // Must come first, as it would wipe out the markers set below.
    reset_play_state();
    game.level = level;
    game.score = 1234;
    game.lives = 2;
    game.fire_sound_toggle = FLAG_TRUE;
    game.frame_counter = 999;
    game.shots_in_flight = 1;
    game.level_over = FLAG_TRUE;
    for (Enemy &e : game.enemies) {
        // Marks entry 0 and the entries past the formation too; check_formation later expects
        // those to be unchanged.
        e = Enemy{MARK, MARK, MARK, MARK, MARK, MARK, MARK, MARK};
    }
    for (Shot &s : game.player_shots) {
        s = Shot{MARK, MARK, MARK, MARK, MARK, MARK};
    }
    for (Shot &s : game.enemy_shots) {
        // The last two values, colour_rising and active, are the opposite of what the reset should
        // leave, so an entry that was skipped fails the check.
        s = Shot{MARK, MARK, MARK, MARK, 0, FLAG_TRUE};
    }
    // Covers the whole buffer in a colour other than black, so a place that start_level does not
    // repaint differs from the expected picture.
    clear_to_color(game.back_buffer, 9);
}

// The panel, the ground corners and the bunkers at the given places.
Picture expected_field(const std::vector<int> &bunker_xs)
{
    Picture expected = blank_picture();
    BITMAP *back = game.back_buffer;
    // draw_score_panel takes no target and draws on game.back_buffer, so the expected picture
    // takes its place for that one call. The real buffer has to be put back before returning, or
    // the tests would compare the expected picture with itself.
    game.back_buffer = expected.get();
    draw_score_panel();
    game.back_buffer = back;
    draw_sprite(expected.get(), game.sprite_slots[SPR_GROUND_LEFT], 0, 220);
    draw_sprite(expected.get(), game.sprite_slots[SPR_GROUND_RIGHT], 300, 220);
    for (int x : bunker_xs) {
        draw_sprite(expected.get(), game.sprite_slots[SPR_BUNKER], x, 190);
    }
    return expected;
}

// Works out each member from its row and column and compares it with the game's entry. Entries
// outside the formation must still hold MARK, so prepare_played_state has to have run before
// start_level.
void check_formation(const LevelRow &row)
{
    int members = row.columns * row.rows;
    int max_x = 0;
    int max_y = 0;
    for (int r = 1; r <= row.rows; ++r) {
        for (int c = 1; c <= row.columns; ++c) {
            int index = (r - 1) * row.columns + c;
            const Enemy &e = game.enemies[index];
            // The seven alien kinds repeat across the columns and take two sprites each. In level
            // 8, with nine columns, column 7 uses SPR_ALIEN_FIRST + 12 and column 8 starts again
            // at SPR_ALIEN_FIRST.
            int base = SPR_ALIEN_FIRST + 2 * ((c - 1) % 7);
            SCOPED_TRACE(testing::Message() << row.caption << ", member " << index);
            EXPECT_EQ(e.x, 5 + 31 * (c - 1));
            EXPECT_EQ(e.y, 26 + 27 * (r - 1));
            EXPECT_EQ(e.sprite_base, base);
            EXPECT_EQ(e.w, game.sprite_slots[base]->w);
            EXPECT_EQ(e.h, game.sprite_slots[base]->h);
            EXPECT_EQ(e.frame, 0);
            EXPECT_EQ(e.cooldown, 1);
            EXPECT_EQ(e.alive, FLAG_TRUE);
            max_x = std::max(max_x, e.x);
            max_y = std::max(max_y, e.y);
        }
    }
    EXPECT_EQ(game.enemies[1].x, 5) << row.caption;
    EXPECT_EQ(game.enemies[1].y, 26) << row.caption;
    // The table's corner values were written out as numbers, so they check the spacing formulas
    // above against a second source.
    EXPECT_EQ(max_x, row.rightmost_x) << row.caption;
    EXPECT_EQ(max_y, row.bottom_y) << row.caption;
    for (int i = 0; i < MAX_ENEMIES; ++i) {
        if (i == 0 || i > members) {
            EXPECT_EQ(game.enemies[i].x, MARK) << row.caption << ", unused entry " << i;
            EXPECT_EQ(game.enemies[i].alive, MARK) << row.caption << ", unused entry " << i;
        }
    }
}

// Checks the fields that start_level resets together with those it must keep. The kept values are
// the ones prepare_played_state gave, so this fits only a level started from that state.
void check_reset(const char *name)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(game.frame_counter, 1u);
    EXPECT_EQ(game.shots_in_flight, 0);
    EXPECT_EQ(game.level_over, FLAG_FALSE);
    EXPECT_EQ(game.march_direction, 1);
    // An eighth of the 320-pixel screen less 13; the 215 below is the screen height of 240 less
    // the ship's 25.
    EXPECT_EQ(game.player_x, 27);
    EXPECT_EQ(game.player_y, 215);
    EXPECT_EQ(game.player_w, 23);
    EXPECT_EQ(game.player_h, 25);
    EXPECT_EQ(game.player_frame, 0);
    for (int i = 0; i < MAX_ENEMY_SHOTS; ++i) {
        EXPECT_EQ(game.enemy_shots[i].active, FLAG_FALSE) << "enemy shot " << i;
        EXPECT_EQ(game.enemy_shots[i].colour_rising, FLAG_TRUE) << "enemy shot " << i;
        EXPECT_EQ(game.enemy_shots[i].x, MARK) << "enemy shot " << i;
    }
    for (int i = 0; i < MAX_PLAYER_SHOTS; ++i) {
        const Shot &s = game.player_shots[i];
        // Only entries 0 to 5 are reset. They become active although no shot is flying, because
        // shots_in_flight says how many are in play; their positions keep the old values.
        bool reset = i <= 5;
        EXPECT_EQ(s.colour, reset ? 0 : MARK) << "player shot " << i;
        EXPECT_EQ(s.colour_rising, reset ? FLAG_TRUE : MARK) << "player shot " << i;
        EXPECT_EQ(s.active, reset ? FLAG_TRUE : MARK) << "player shot " << i;
        EXPECT_EQ(s.x, MARK) << "player shot " << i;
    }
    EXPECT_EQ(game.score, 1234);
    EXPECT_EQ(game.lives, 2);
    EXPECT_EQ(game.fire_sound_toggle, FLAG_TRUE);
    EXPECT_EQ(game.quit_to_menu, FLAG_FALSE);
    EXPECT_EQ(game.resume_pending, FLAG_FALSE);
}

// Checks ranges only, as the places are random: any column of the screen, rows 20 to 184 and the
// ten colours from 16 to 25.
void check_stars_placed()
{
    for (int i = 1; i <= STAR_COUNT; ++i) {
        const Star &s = game.stars[i];
        // In a helper a failed assertion leaves only the helper, so the calling test goes on to
        // its next check.
        ASSERT_TRUE(s.x >= 0 && s.x <= 319 && s.y >= 20 && s.y <= 184) << "star " << i;
        ASSERT_TRUE(s.colour >= 16 && s.colour <= 25) << "star " << i;
    }
}

} // namespace

TEST(StartLevel, SetsUpEachLevelFromItsRowAndWaitsForAKey)
{
    for (const LevelRow &row : LEVELS) {
        prepare_played_state(row.level);
        // The key has to be scripted before the call, because start_level does not return until
        // the caption is dismissed.
        press_key(KEY_SPACE, ' ');
        start_level();
        EXPECT_EQ(keys_left(), 0) << row.caption;
        EXPECT_EQ(game.level, row.level);
        EXPECT_EQ(game.columns, row.columns) << row.caption;
        EXPECT_EQ(game.rows, row.rows) << row.caption;
        EXPECT_EQ(game.march_period, row.march_period) << row.caption;
        EXPECT_EQ(game.fire_odds, row.fire_odds) << row.caption;
        check_formation(row);
        check_reset(row.caption);
        check_stars_placed();

        // The back buffer holds the fixed picture only: no caption, no
        // formation, no ship, no star.
        Picture expected = expected_field(row.bunker_xs);
        // This comparison has to come before the caption is drawn below, since the same expected
        // picture then serves for the screen.
        EXPECT_EQ(first_difference(game.back_buffer, expected.get()), "") << row.caption;

        // The screen still shows the caption over the same picture.
        textout_centre_ex(expected.get(), game.main_font, row.caption, 160, 88, 31, -1);
        // Centred on x 160, the middle of the screen. The background of -1 leaves the picture
        // visible between the letters.
        textout_centre_ex(expected.get(), game.main_font, "Press any key to begin", 160, 101, 31,
                          -1);
        EXPECT_EQ(first_difference(screen, expected.get()), "") << row.caption;
    }
    PALETTE shown;
    get_palette(shown);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(shown[i].r, game.game_palette[i].r) << "palette entry " << i;
        EXPECT_EQ(shown[i].g, game.game_palette[i].g) << "palette entry " << i;
    }
}

// Keys already waiting must be thrown away before the caption waits. If an old space dismissed it,
// the Enter meant for the caption would be left over and keys_left() would not be 0.
TEST(StartLevel, KeysTypedDuringPlayDoNotDismissTheCaption)
{
    prepare_played_state(1);
    type_key_now(KEY_SPACE, ' '); // the shots fired in the level before
    type_key_now(KEY_SPACE, ' ');
    press_key(KEY_ENTER, 13); // pressed once the caption shows
    start_level();
    EXPECT_EQ(keys_left(), 0) << "the caption did not wait for the key pressed once it showed";
}

TEST(StartLevel, ALevelStartedAgainGetsAFullFormationAndWholeBunkers)
{
    prepare_played_state(2);
    press_key(KEY_ENTER, 13);
    start_level();
    // Play went on: aliens lost, a bunker chipped, the panel changed.
    game.enemies[3].alive = FLAG_FALSE;
    game.enemies[3].x = 200;
    game.march_period = 90;
    // Cuts a line into the bunker that level 2 has at x 146; the new start must paint over it.
    vline(game.back_buffer, 150, 190, 200, 0);
    // Score and lives return to the values prepare_played_state gave.
    game.score = 1234;
    game.lives = 2;

    // The first start used up its key, so the second needs one of its own.
    press_key(KEY_ENTER, 13);
    start_level();
    check_formation(LEVELS[1]);
    EXPECT_EQ(game.march_period, 475);
    Picture expected = expected_field(LEVELS[1].bunker_xs);
    EXPECT_EQ(first_difference(game.back_buffer, expected.get()), "");
}

// Clearing level 10 leads to level 11, which has no row in the table. The formation is still laid
// out, from whatever columns and rows the game holds, and the panel and ground are still drawn.
TEST(StartLevel, ALevelOutsideTheTableKeepsItsSettingsAndHasNoBunkers)
{
    prepare_played_state(11);
    game.columns = 3;
    game.rows = 2;
    game.march_period = 200;
    game.fire_odds = 9;
    press_key(KEY_SPACE, ' ');
    start_level();
    EXPECT_EQ(game.columns, 3);
    EXPECT_EQ(game.rows, 2);
    EXPECT_EQ(game.march_period, 200);
    EXPECT_EQ(game.fire_odds, 9);
    // Member 6 of 3 x 2 is row 2, column 3, so its x is 5 + 31 * 2 = 67.
    EXPECT_EQ(game.enemies[6].x, 67);
    EXPECT_EQ(game.enemies[6].alive, FLAG_TRUE);
    Picture expected = expected_field({});
    EXPECT_EQ(first_difference(game.back_buffer, expected.get()), "");
}

// The pad's push and the key are both on offer, and the count of keys left tells which one ended
// the caption. A push that works leaves the key unread.
TEST(StartLevel, APadPushMadeOnceTheCaptionShowsDismissesIt)
{
    ScriptedPad pad;
    for (const PagePush &push : PAGE_PUSHES) {
        SCOPED_TRACE(push.name);
        prepare_played_state(1);
        script_page_push(push);
        press_key(KEY_Q, 'q'); // dismisses the caption only when the pad did not
        start_level();
        // More left: it went before the push; none: the key dismissed it.
        EXPECT_EQ(keys_left(), 1) << "the pad's push did not dismiss the caption";
    }
}

// Without a pad (none found at start-up) the library's pad state means
// nothing, whatever it holds: only the key dismisses the caption.
TEST(StartLevel, WithoutAPadThePadsStateDismissesNothing)
{
    ScriptedPad pad;
    // Set after the scripted pad is created, so that zero is the count start_level finds.
    num_joysticks = 0;
    prepare_played_state(1);
    // The button is already down when the caption appears. If it counted, the caption would end at
    // once and the Enter key would be left over.
    press_pad(PadInput::button_0);
    press_key(KEY_ENTER, 13);
    start_level();
    EXPECT_EQ(keys_left(), 0) << "the caption ended before the key";
}

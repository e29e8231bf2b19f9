// Ship control: movement within the margins and the column it leaves, the
// fire latch, the pause box, and ESC saving once per press.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/game_state.h"
#include "app/level_table.h"
#include "app/present.h"
#include "app/saved_game.h"
#include "app/saved_game_bytes.h"
#include "app/sounds.h"
#include "app/sprites.h"
#include "desktop/gamepad.h"
#include "desktop/key_bindings.h"
#include "play/ship_control.h"
#include "screens/message_box.h"
#include "tests/support/key_probe.h"
#include "tests/support/pad_steps.h"
#include "tests/support/picture_compare.h"
#include "tests/support/test_support.h"

namespace
{

// Any colour but 0 serves here: a column the ship erases turns 0 and so stands out. 9 also differs
// from the pause box's 36, 18 and 15.
constexpr int BACKGROUND = 9;

// Starts from a reset state with a 23 by 25 ship, which covers columns x to x + 22 and rows 215 to
// 239. The reset comes first so that it cannot undo the values set after it.
void place_ship(int x)
{
    reset_play_state();
    game.player_x = x;
    game.player_y = 215;
    game.player_w = 23;
    game.player_h = 25;
    clear_to_color(game.back_buffer, BACKGROUND);
}

// Releases before it holds, so keys from an earlier frame do not linger. An empty list leaves no
// key held.
void hold_only(std::initializer_list<int> keys)
{
    release_all_keys();
    for (int k : keys) {
        hold_key(k, true);
    }
}

// Tests set this pan to 3 before a call. If it still reads 3 afterwards, no shot was sounded;
// after a shot it must match the ship's position.
int whistle_pan()
{
    return voice_get_pan(game.voices[SFX_WHISTLE]);
}

} // namespace

// Each case compares the whole back buffer, so a stray pixel anywhere fails as surely as a missing
// erase. The ship itself is not in the expected picture, because input handling moves it and wipes
// the column it uncovers but does not draw it.
TEST(ShipControl, MovesOnePixelWithinTheMarginsAndErasesTheColumnItLeaves)
{
    struct Case {
        const char *name;
        int start_x;
        bool right;
        bool left;
        int expected_x;
        int erased_column; // -1: nothing erased
    };
    // A step right uncovers the old left edge: from 27 that is column 27. A step left uncovers the
    // old right edge: from 100 that is 100 + 22 = 122. The limits 20 and 277 leave equal margins,
    // since 277 + 23 = 300 is 20 short of the 320-pixel width. A blocked or cancelled move erases
    // nothing.
    const Case cases[] = {
        {"right from the start", 27, true, false, 28, 27},
        {"left from the middle", 100, false, true, 99, 122},
        {"both arrows", 100, true, true, 100, -1},
        {"no arrow", 100, false, false, 100, -1},
        {"right at the right limit", 277, true, false, 277, -1},
        {"left at the right limit", 277, false, true, 276, 299},
        {"left at the left limit", 20, false, true, 20, -1},
        {"right at the left limit", 20, true, false, 21, 20},
        {"right just short of the limit", 276, true, false, 277, 276},
    };
    for (const Case &c : cases) {
        place_ship(c.start_x);
        // Both arrows are then set explicitly, true or false, so a case with neither really has
        // neither held.
        hold_only({});
        hold_key(KEY_RIGHT, c.right);
        hold_key(KEY_LEFT, c.left);
        handle_input();
        EXPECT_EQ(game.player_x, c.expected_x) << c.name;
        Picture expected = blank_picture();
        clear_to_color(expected.get(), BACKGROUND);
        if (c.erased_column >= 0) {
            // Rows 215 to 239 are the ship's full 25 rows. One row fewer would leave a remnant of
            // the ship behind.
            vline(expected.get(), c.erased_column, 215, 239, 0);
        }
        EXPECT_EQ(first_difference(game.back_buffer, expected.get()), "") << c.name;
        EXPECT_EQ(game.shots_in_flight, 0) << c.name;
    }
    release_all_keys();
}

TEST(ShipControl, OnePressOfSpaceFiresOnceAndOnlyWhenNoShotIsInFlight)
{
    struct Frame {
        const char *what;
        bool space;
        bool shot_ended_before; // the previous shot ended since the last frame
        bool fires;
    };
    // The frames form one continuous story, so their order matters. The latch follows the key even
    // when no shot can leave: the press in frame 7 meets a flying shot and is spent, which is why
    // frame 8 stays silent although the shot has ended. Only the release in frame 9 lets frame 10
    // fire.
    const Frame frames[] = {
        {"press", true, false, true},
        {"held, shot flying", true, false, false},
        {"held, shot ended", true, true, false},
        {"released", false, false, false},
        {"pressed again", true, false, true},
        {"released, shot flying", false, false, false},
        {"pressed while the shot flies", true, false, false},
        {"still held after it ended", true, true, false},
        {"released", false, false, false},
        {"pressed", true, false, true},
    };
    // Placed once, outside the loop, because the latch and the shot count must carry over from
    // frame to frame.
    place_ship(150);
    int frame_number = 0;
    for (const Frame &f : frames) {
        ++frame_number;
        // Stands in for the shot leaving play. Otherwise the count stays at 1 after a shot is
        // fired.
        if (f.shot_ended_before) {
            game.shots_in_flight = 0;
        }
        int before = game.shots_in_flight;
        // Clears the traces of an earlier shot. If this frame fires wrongly, the slot's y leaves 0
        // or the pan leaves 3, even where the count would look right.
        game.player_shots[1] = Shot{0, 0, 0, 0, 0, 0};
        voice_set_pan(game.voices[SFX_WHISTLE], 3);
        hold_only({});
        hold_key(KEY_SPACE, f.space);
        handle_input();
        std::string name = std::to_string(frame_number) + ": " + f.what;
        // The latch must equal the key's state after each frame, whether or not a shot left.
        EXPECT_EQ(game.fire_latch, f.space ? FLAG_TRUE : FLAG_FALSE) << name;
        if (f.fires) {
            EXPECT_EQ(game.shots_in_flight, 1) << name;
            const Shot &s = game.player_shots[1];
            // The shot starts 12 pixels right of the ship's left edge, 150 + 12 = 162, and 8 above
            // its top, 215 - 8 = 207, which is also its length.
            EXPECT_EQ(s.x, 162) << name;
            EXPECT_EQ(s.y, 207) << name;
            EXPECT_EQ(s.length, 8) << name;
            EXPECT_EQ(s.colour, 39) << name;
            EXPECT_EQ(s.colour_rising, FLAG_TRUE) << name;
            // The pan comes from the ship's x, 150, and not from the shot's 162.
            EXPECT_EQ(whistle_pan(), pan_for_x(150)) << name;
        } else {
            EXPECT_EQ(game.shots_in_flight, before) << name;
            EXPECT_EQ(game.player_shots[1].y, 0) << name;
            EXPECT_EQ(whistle_pan(), 3) << name;
        }
    }
    release_all_keys();
}

// Movement must be handled before firing within one call. From 100 with the right arrow held, the
// ship reaches 101 and the shot starts at 113; in the opposite order it would start at 112.
TEST(ShipControl, AShotFiredWhileMovingLeavesFromTheNewPlace)
{
    struct Case {
        const char *name;
        int arrow;
        int expected_x;
    };
    const Case cases[] = {
        {"moving right", KEY_RIGHT, 101},
        {"moving left", KEY_LEFT, 99},
    };
    for (const Case &c : cases) {
        place_ship(100);
        voice_set_pan(game.voices[SFX_WHISTLE], 3);
        hold_only({c.arrow, KEY_SPACE});
        handle_input();
        EXPECT_EQ(game.player_x, c.expected_x) << c.name;
        // Stops here if nothing was fired, since the slot read next would then hold no new shot.
        ASSERT_EQ(game.shots_in_flight, 1) << c.name;
        EXPECT_EQ(game.player_shots[1].x, c.expected_x + 12) << c.name;
        EXPECT_EQ(whistle_pan(), pan_for_x(c.expected_x)) << c.name;
    }
    release_all_keys();
}

// Unlike firing, pausing has no latch: with P still down, the next call opens the box again. Two
// calls with P held therefore give two boxes, and a third without it gives none.
TEST(ShipControl, PHeldOpensThePauseBoxAtEveryFrame)
{
    place_ship(100);
    Picture before = copy_of(game.back_buffer);
    std::vector<std::string> seen;
    // The box is gone again by the time the call returns, so its look has to be recorded while it
    // waits for a key. The checks on the recorded strings follow later.
    set_readkey_probe([&seen] {
        BITMAP *b = game.back_buffer;
        // Each part that is right adds its word, so a failing comparison shows by the missing word
        // which part of the box is wrong.
        std::string frame;
        // The outermost frame of the grown box, with the area around it untouched.
        frame += getpixel(b, 131, 98) == 36 && getpixel(b, 189, 122) == 36 ? "frame " : "";
        // From the corner inwards the rings are 36 at 131, 0 at 132 and 36 at 133, and the fill of
        // 18 begins at 134.
        frame += getpixel(b, 132, 99) == 0 && getpixel(b, 133, 100) == 36 ? "inner " : "";
        frame += count_colour(b, 134, 101, 186, 119, 18) > 0 ? "fill " : "";
        frame += count_colour(b, 134, 101, 186, 119, 15) > 0 ? "text " : "";
        frame += getpixel(b, 129, 97) == BACKGROUND && getpixel(b, 191, 123) == BACKGROUND
                     ? "outside"
                     : "";
        // Its sides, at mid-height: centred on the screen, 59 pixels wide.
        frame += getpixel(b, 130, 110) == BACKGROUND && getpixel(b, 131, 110) == 36 &&
                         getpixel(b, 189, 110) == 36 && getpixel(b, 190, 110) == BACKGROUND
                     ? " sides"
                     : "";
        seen.push_back(frame);
    });
    hold_only({KEY_P});
    type_key_now(KEY_P, 'p'); // pressing P types it too: it must not close the box
    // One key is supplied for each box. Had the typed P closed a box, a space would be left over
    // and the later count of remaining keys would not be 0.
    press_key(KEY_SPACE, ' ');
    handle_input();
    press_key(KEY_SPACE, ' ');
    handle_input();
    hold_only({});
    handle_input();
    clear_key_probes();

    ASSERT_EQ(seen.size(), 2u);
    for (const std::string &s : seen) {
        EXPECT_EQ(s, "frame inner fill text outside sides");
    }
    EXPECT_EQ(keys_left(), 0);
    // Closing the box must put back what it covered, so the field equals the copy taken before the
    // first pause.
    EXPECT_EQ(first_difference(game.back_buffer, before.get()), "");
    EXPECT_EQ(game.level_over, FLAG_FALSE);
}

TEST(ShipControl, EscapeSavesOncePerPressAndLeavesForTheMenu)
{
    place_ship(100);
    // The stars are taken off the picture before it is saved.
    for (int n = 1; n <= STAR_COUNT; ++n) {
        // The star entries are used from 1, not 0. Each star gets its pixel drawn too, so that its
        // removal can be seen in the snapshot.
        game.stars[n] = Star{static_cast<float>(n), 30.0f, 20};
        putpixel(game.back_buffer, n, 30, 20);
    }
    // Emptied first, so the size found later tells whether this call wrote a save.
    write_file("game.sav", "");
    // The game's colours must be lit before the call, or a black palette afterwards would not
    // prove a fade.
    show_palette(game.game_palette);
    // The right arrow goes along with ESC to show the order: the ship moves first, and the column
    // it uncovers is already wiped in the saved picture.
    hold_only({KEY_ESC, KEY_RIGHT});
    handle_input();
    // The field fades out before the menu comes.
    PALETTE shown;
    get_palette(shown);
    EXPECT_EQ(palette_difference(shown, black_palette), "") << "colours still lit after leaving";
    EXPECT_EQ(game.level_over, FLAG_TRUE);
    EXPECT_EQ(game.quit_to_menu, FLAG_TRUE);
    EXPECT_EQ(game.escape_latch, FLAG_TRUE);
    EXPECT_EQ(read_file("game.sav").size(), SAVED_GAME_SIZE);
    // The snapshot is the back buffer after this call's movement.
    Picture expected = blank_picture();
    clear_to_color(expected.get(), BACKGROUND);
    // Column 100 is what the step from 100 to 101 uncovers. The removed stars leave 0 in row 30,
    // not the background colour.
    vline(expected.get(), 100, 215, 239, 0);
    hline(expected.get(), 1, 30, STAR_COUNT, 0);
    BITMAP *snapshot = load_bmp("dump.scr", nullptr);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(first_difference(snapshot, expected.get()), "");
    destroy_bitmap(snapshot);

    // Still held when play is next entered: nothing happens.
    game.level_over = FLAG_FALSE;
    game.quit_to_menu = FLAG_FALSE;
    // Empties the file again, so a size of 0 after the next calls proves that no second save was
    // made. The play state is not reset here, because the latch must survive.
    write_file("game.sav", "");
    hold_only({KEY_ESC});
    handle_input();
    // A second call with the key still down shows that the latch holds for longer than one frame.
    handle_input();
    EXPECT_EQ(game.level_over, FLAG_FALSE);
    EXPECT_EQ(game.quit_to_menu, FLAG_FALSE);
    EXPECT_EQ(read_file("game.sav").size(), 0u);

    // Released and pressed again: saved and left once more.
    hold_only({});
    // The latch clears only in a call that sees the key up, so this frame is needed between the
    // two presses.
    handle_input();
    EXPECT_EQ(game.escape_latch, FLAG_FALSE);
    hold_only({KEY_ESC});
    handle_input();
    EXPECT_EQ(game.quit_to_menu, FLAG_TRUE);
    EXPECT_EQ(read_file("game.sav").size(), SAVED_GAME_SIZE);
    release_all_keys();
    // Leaving faded the palette to black, so it is lit again for the tests that follow.
    set_palette(game.game_palette);
}

// The colour-15 pixels of a picture, relative to the top left corner of all
// of them: the text drawn, wherever it stands.
std::vector<std::pair<int, int>> text_mask(BITMAP *b, int x1, int y1, int x2, int y2)
{
    std::vector<std::pair<int, int>> mask;
    // Both start at the far edge, so any matching pixel can only lower them. With no match the
    // mask stays empty and they are never used.
    int left = x2;
    int top = y2;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            if (getpixel(b, x, y) == 15) {
                mask.push_back({x, y});
                left = std::min(left, x);
                top = std::min(top, y);
            }
        }
    }
    // Shifts the text to its own corner. Pixels at (140,105) and (142,104) give left 140 and top
    // 104, and become (0,1) and (2,0).
    for (auto &p : mask) {
        p = {p.first - left, p.second - top};
    }
    std::sort(mask.begin(), mask.end());
    return mask;
}

// A save that fails says so in a box over the play field, waits for a key
// and then leaves for the menu; the saved game before it is kept, and the box
// says whether "Continue Game" goes back to it.
TEST(ShipControl, AFailedSaveSaysSoAndWhatContinueGameResumes)
{
    struct Case {
        const char *name;
        bool older_save;
        const char *last_line;
    };
    const Case cases[] = {
        {"a game saved before", true, "the game saved before."},
        {"no game saved before", false, "nothing: no game is saved."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        place_ship(100);
        putpixel(game.back_buffer, 0, 0, 0); // where the stars of a cleared state stand
        write_file("game.sav", "");
        // The level's own table values are filled in so that the save is one the menu accepts,
        // which the assertion after it confirms. Without this block the file stays empty and the
        // box must give the other last line.
        if (c.older_save) {
            // A game the menu would offer.
            game.level = 1;
            game.columns = LEVEL_TABLE[1].columns;
            game.rows = LEVEL_TABLE[1].rows;
            game.march_period = LEVEL_TABLE[1].march_period;
            game.fire_odds = LEVEL_TABLE[1].fire_odds;
            game.march_direction = 1;
            for (Enemy &member : game.enemies) {
                member.sprite_base = SPR_ALIEN_FIRST;
            }
            ASSERT_EQ(save_game(), 0);
            ASSERT_TRUE(saved_game_available());
        }
        // Holds the older save's bytes, or nothing in the second case. Either way the failed save
        // must leave exactly this.
        const std::string before = read_file("game.sav");
        game.player_x = 120; // a save that got through would differ
        Picture field = copy_of(game.back_buffer);
        std::vector<std::pair<int, int>> shown;
        // The box is removed before the call returns, so the probe copies the whole screen while
        // it is up. The text alone is kept as a mask.
        Picture at_wait = blank_picture();
        set_readkey_probe([&shown, &at_wait] {
            shown = text_mask(game.back_buffer, 0, 0, 319, 239);
            blit(game.back_buffer, at_wait.get(), 0, 0, 0, 0, 320, 240);
        });
        press_key(KEY_SPACE, ' ');
        hold_only({KEY_ESC});
        {
            // The 64-byte limit makes the write fail and covers only the call under test. The
            // block ends it before the next case has to write its own save.
            FileSizeLimit tiny(64);
            handle_input();
        }
        clear_key_probes();
        EXPECT_EQ(keys_left(), 0) << "the box waited for a key";
        EXPECT_EQ(game.quit_to_menu, FLAG_TRUE);
        // Compared as a plain truth value, so a failure does not print the raw bytes of the save.
        EXPECT_TRUE(read_file("game.sav") == before) << "the older save changed";

        Picture page = blank_picture();
        clear_to_color(page.get(), 0);
        const char *lines[] = {"The game could not be saved:", "the file could not be written.", "",
                               "\"Continue Game\" goes back to", c.last_line};
        // The page's position of 10, 10 does not matter, as the mask removes it. What must agree
        // is the shape of the text, the common left edge and the spacing between lines, including
        // the blank third one.
        for (int n = 0; n < 5; ++n) {
            textout_ex(page.get(), game.main_font, lines[n], 10, 10 + MESSAGE_LINE_STEP * n, 15,
                       -1);
        }
        EXPECT_TRUE(shown == text_mask(page.get(), 0, 0, 319, 239)) << "the text of the box";
        // Drawn as the pause box is: centred where it stands, its frames in
        // its colours from the edge in (steel blue, black, steel blue, fill).
        int left = 320, right = -1, top = 240, bottom = -1;
        // Finds the box as the smallest rectangle around the pixels that differ from the field, so
        // its size need not be known beforehand.
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) {
                if (getpixel(at_wait.get(), x, y) != getpixel(field.get(), x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        // Sums are compared instead of halves, which avoids rounding. The pause box gives 131 +
        // 189 = 320 across and 98 + 122 = 220 down, so a box of another size passes if it has the
        // same centre.
        EXPECT_EQ(left + right, 131 + 189) << "not centred as the pause box";
        EXPECT_EQ(top + bottom, 98 + 122) << "not centred as the pause box";
        const int middle = (top + bottom) / 2;
        EXPECT_EQ((std::vector<int>{getpixel(at_wait.get(), left, middle),
                                    getpixel(at_wait.get(), left + 1, middle),
                                    getpixel(at_wait.get(), left + 2, middle),
                                    getpixel(at_wait.get(), left + 3, middle)}),
                  (std::vector<int>{36, 0, 36, 18}))
            << "not in the pause box's colours";
        EXPECT_EQ(getpixel(at_wait.get(), right, top), 36);
        EXPECT_EQ(first_difference(game.back_buffer, field.get()), "")
            << "the box leaves the play field as it was";
        release_all_keys();
    }
    set_palette(game.game_palette);
}

// With both keys down in one call, the pause box comes up and is closed before anything is saved.
// The save then follows in that same call.
TEST(ShipControl, PauseComesBeforeEscapeInTheSameCall)
{
    place_ship(100);
    write_file("game.sav", "");
    // 99 is neither the expected 0 nor a size the probe has read, so the check also fails if the
    // box never opened.
    size_t saved_while_paused = 99;
    set_readkey_probe([&saved_while_paused] { saved_while_paused = read_file("game.sav").size(); });
    hold_only({KEY_P, KEY_ESC});
    press_key(KEY_SPACE, ' ');
    handle_input();
    clear_key_probes();
    EXPECT_EQ(saved_while_paused, 0u);
    EXPECT_EQ(read_file("game.sav").size(), SAVED_GAME_SIZE);
    EXPECT_EQ(game.quit_to_menu, FLAG_TRUE);
    EXPECT_EQ(keys_left(), 0);
    release_all_keys();
    set_palette(game.game_palette);
}

namespace
{

// Called before a new pad state is set, so that sticks and buttons from the step before do not
// carry over.
void pad_at_rest()
{
    connect_scripted_pad();
}

} // namespace

TEST(ShipControl, ThePadSteersAsTheArrowsDo)
{
    ScriptedPad pad;
    struct Case {
        const char *name;
        int stick;
        int pos;
        int held_key; // 0 for none
        int expected_x;
    };
    // Sticks 0 and 3 steer and stick 1 must not. The dead zone ends between 42 and 43: at -42 the
    // ship stays at 100, at -43 it goes to 99. Pad and keys count together, so right on the stick
    // cancels the left arrow just as two arrows do. The last case reaches 101 only if that left
    // arrow is no longer held.
    const Case cases[] = {
        {"d-pad right", 3, 127, 0, 101},
        {"d-pad left", 3, -127, 0, 99},
        {"stick right", 0, 127, 0, 101},
        {"stick left past the dead zone", 0, -43, 0, 99},
        {"stick left inside the dead zone", 0, -42, 0, 100},
        {"a middle stick (a trigger)", 1, -127, 0, 100},
        {"stick right against the left arrow", 0, 127, KEY_LEFT, 100},
        {"stick at rest, the right arrow", 0, 0, KEY_RIGHT, 101},
    };
    for (const Case &c : cases) {
        place_ship(100);
        pad_at_rest();
        joy[0].stick[c.stick].axis[0].pos = c.pos;
        // 0 can mean no key because the library's key codes start at 1.
        if (c.held_key != 0) {
            hold_key(c.held_key, true);
        }
        handle_input();
        EXPECT_EQ(game.player_x, c.expected_x) << c.name;
    }
    release_all_keys();
}

TEST(ShipControl, TheFirstButtonFiresOncePerPress)
{
    ScriptedPad pad;
    struct Frame {
        const char *what;
        bool button;
        bool shot_ended_before;
        bool fires;
    };
    const Frame frames[] = {
        {"pressed", true, false, true},
        {"held, shot ended", true, true, false},
        {"released", false, false, false},
        {"pressed again", true, false, true},
    };
    // As with the space key, the ship is placed once so that the latch lives on through the
    // frames; the pad uses the same latch.
    place_ship(150);
    for (const Frame &f : frames) {
        if (f.shot_ended_before) {
            game.shots_in_flight = 0;
        }
        const int before = game.shots_in_flight;
        pad_at_rest();
        joy[0].button[0].b = f.button ? 1 : 0;
        handle_input();
        EXPECT_EQ(game.fire_latch, f.button ? FLAG_TRUE : FLAG_FALSE) << f.what;
        EXPECT_EQ(game.shots_in_flight, f.fires ? 1 : before) << f.what;
        if (f.fires) {
            EXPECT_EQ(game.player_shots[1].x, 162) << f.what;
        }
    }
}

TEST(ShipControl, StartPausesAndAButtonPushedOnceTheBoxShowsClosesIt)
{
    ScriptedPad pad;
    place_ship(100);
    Picture before = copy_of(game.back_buffer);
    int boxes = 0;
    // Counts the polls for a key during which the box's fill is on the screen. Polls without a box
    // leave the count as it is.
    set_keypressed_probe([&boxes] {
        boxes = count_colour(game.back_buffer, 134, 101, 186, 119, 18) > 0 ? boxes + 1 : boxes;
    });
    pad_at_rest();
    joy[0].button[USUAL_PAD_BUTTONS.start].b = 1;
    // Start still held closes nothing; let go, then another button closes the box.
    change_pad([](JOYSTICK_INFO &p) { p.button[USUAL_PAD_BUTTONS.start].b = 0; }, 2);
    // Both changes are lined up before the call, because the single call below does not return
    // until the box has closed.
    change_pad([](JOYSTICK_INFO &p) { p.button[3].b = 1; }, 2);
    handle_input();
    clear_key_probes();
    EXPECT_GT(boxes, 4) << "the box waited while the pad changed";
    EXPECT_EQ(keys_left(), 0);
    EXPECT_EQ(first_difference(game.back_buffer, before.get()), "");
    EXPECT_EQ(game.level_over, FLAG_FALSE);
    // Only a button held with Start let go: play goes on without a box.
    set_keypressed_probe([] { ADD_FAILURE() << "a box opened"; });
    // Button 3 is still down from closing the box. It must not act as a fresh pause.
    handle_input();
    clear_key_probes();
}

TEST(ShipControl, BackSavesOncePerPressAndLeavesForTheMenu)
{
    ScriptedPad pad;
    place_ship(100);
    write_file("game.sav", "");
    pad_at_rest();
    joy[0].button[USUAL_PAD_BUTTONS.back].b = 1;
    handle_input();
    EXPECT_EQ(game.quit_to_menu, FLAG_TRUE);
    EXPECT_EQ(read_file("game.sav").size(), SAVED_GAME_SIZE);
    // Held on into the next play: nothing until let go and pressed again.
    game.level_over = FLAG_FALSE;
    game.quit_to_menu = FLAG_FALSE;
    write_file("game.sav", "");
    // The state is not reset before this call, so the latch from the first press is what holds
    // Back off.
    handle_input();
    EXPECT_EQ(game.quit_to_menu, FLAG_FALSE);
    EXPECT_EQ(read_file("game.sav").size(), 0u);
    pad_at_rest();
    // A call with the pad at rest is needed for the release to be noticed. Without it the next
    // press would count as the old one still held.
    handle_input();
    joy[0].button[USUAL_PAD_BUTTONS.back].b = 1;
    handle_input();
    EXPECT_EQ(game.quit_to_menu, FLAG_TRUE);
    EXPECT_EQ(read_file("game.sav").size(), SAVED_GAME_SIZE);
    set_palette(game.game_palette);
}

TEST(ShipControl, ThePlayersKeysDoWhatTheOldOnesDidAndTheOldOnesNoLonger)
{
    std::string complaints;
    // The bindings are shared by the whole program, so they stay in force until the defaults are
    // put back at the end.
    use_key_bindings(read_key_bindings(
        "[keys]\nleft = A\nright = D\nfire = LCONTROL\npause = F1\nquit = Q\n", complaints));
    // A complaint would mean that some binding was not taken as written, and the cases below would
    // then prove nothing.
    ASSERT_EQ(complaints, "");
    struct Case {
        const char *name;
        int held;
        int expected_x;
        int shots;
    };
    // Each new key is paired with its old one where both matter: the new one must act and the old
    // one must leave the ship at 100 with no shot.
    const Case cases[] = {
        {"A moves left", KEY_A, 99, 0},
        {"D moves right", KEY_D, 101, 0},
        {"LEFT no longer moves", KEY_LEFT, 100, 0},
        {"RIGHT no longer moves", KEY_RIGHT, 100, 0},
        {"LCONTROL fires", KEY_LCONTROL, 100, 1},
        {"SPACE no longer fires", KEY_SPACE, 100, 0},
    };
    for (const Case &c : cases) {
        place_ship(100);
        hold_only({c.held});
        handle_input();
        EXPECT_EQ(game.player_x, c.expected_x) << c.name;
        EXPECT_EQ(game.shots_in_flight, c.shots) << c.name;
    }
    // P and ESC do nothing now; F1 pauses, Q saves and leaves.
    place_ship(100);
    write_file("game.sav", "");
    set_readkey_probe([] { ADD_FAILURE() << "P opened the box"; });
    hold_only({KEY_P, KEY_ESC});
    handle_input();
    clear_key_probes();
    EXPECT_EQ(game.quit_to_menu, FLAG_FALSE);
    int boxes = 0;
    set_readkey_probe([&boxes] { ++boxes; });
    hold_only({KEY_F1, KEY_Q});
    // The space closes the box although it no longer fires, since the box takes an ordinary key
    // press and not a bound action.
    press_key(KEY_SPACE, ' ');
    handle_input();
    clear_key_probes();
    // The two new keys are held in one call: exactly one box opens for F1, and Q then saves and
    // leaves.
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(game.quit_to_menu, FLAG_TRUE);
    EXPECT_EQ(read_file("game.sav").size(), SAVED_GAME_SIZE);
    release_all_keys();
    use_key_bindings(default_key_bindings());
    set_palette(game.game_palette);
}

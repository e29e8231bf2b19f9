// The high-score screens: name-entry keys, a finished game sorted into the
// file, the prompt on screen, and the table over its cycling rings.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "app/game_state.h"
#include "screens/high_scores.h"
#include "screens/tests/high_score_fixture.h"
#include "tests/support/frame_recorder.h"
#include "tests/support/key_probe.h"
#include "tests/support/pad_steps.h"
#include "tests/support/palette_watch.h"
#include "tests/support/picture_compare.h"
#include "tests/support/test_support.h"

// What these screens show is checked, not how long their fades take.
const testing::Environment *const fast_retrace =
    testing::AddGlobalTestEnvironment(new FastRetrace(8));

namespace
{

using HighScores = HighScoreFixture;

TEST_F(HighScores, NameEntryKeys)
{
    // readkey() values as the keyboard delivers them: scancode << 8 | character.
    const int a = KEY_A << 8 | 'a', shift_a = KEY_A << 8 | 'A', z = KEY_Z << 8 | 'z';
    const int one = KEY_1 << 8 | '1', zero = KEY_0 << 8 | '0', minus = KEY_MINUS << 8 | '-';
    const int nine = KEY_9 << 8 | '9';
    const int space = KEY_SPACE << 8 | ' ', stop = KEY_STOP << 8 | '.';
    const int exclam = KEY_1 << 8 | '!', percent = KEY_5 << 8 | '%';
    const int slash = KEY_SLASH << 8 | '/', escape = KEY_ESC << 8 | 27;
    const int up = KEY_UP << 8, tab = KEY_TAB << 8 | '\t', pad_enter = KEY_ENTER_PAD << 8 | 13;
    const int backspace = KEY_BACKSPACE << 8 | 8;
    // Ctrl+letters deliver control characters, Alt+letters may deliver none.
    const int ctrl_j = KEY_J << 8 | '\n', ctrl_m = KEY_M << 8 | '\r', ctrl_h = KEY_H << 8 | 8;
    const int ctrl_a = KEY_A << 8 | 1, alt_a = KEY_A << 8, ctrl_minus = KEY_MINUS << 8 | 31;
    const int shift_stop = KEY_STOP << 8 | '>', accented_e = KEY_E << 8 | 0xe9;
    const int delete_character = KEY_Z << 8 | 127;
    struct Case {
        const char *name;
        std::vector<int> keys;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"letters exactly as typed", {a, shift_a, z}, "aAz"},
        {"digits, minus and blank in any order", {minus, one, space, zero, space, nine}, "-1 0 9"},
        {"only the first full stop", {stop, a, stop, z, stop}, ".az"},
        {"a full stop again once the first is removed", {stop, backspace, stop}, "."},
        {"other keys ignored", {exclam, percent, slash, escape, up, tab, pad_enter, a}, "a"},
        {"control characters and no character ignored",
         {ctrl_j, a, ctrl_m, ctrl_h, ctrl_a, alt_a, ctrl_minus, delete_character, z},
         "az"},
        {"only printable characters", {accented_e, shift_stop, space, shift_a}, "> A"},
        {"stops growing at 36", std::vector<int>(40, z), std::string(36, 'z')},
        {"backspace at 36 makes room",
         [&] {
             std::vector<int> keys(37, a);
             keys.push_back(backspace);
             keys.push_back(one);
             return keys;
         }(),
         std::string(35, 'a') + "1"},
        {"backspace removes the last character", {a, z, backspace}, "a"},
        {"backspace removes the only character", {z, backspace, a}, "a"},
        {"backspace on an empty name", {backspace, backspace, a}, "a"},
        {"enter at once leaves the name empty", {}, ""},
    };
    for (const Case &c : cases) {
        clear_key_script();
        for (int key : c.keys) {
            press_key(key >> 8, key & 0xff);
        }
        press_key(KEY_ENTER, 13);
        char name[NAME_ROW_SIZE + 8];
        std::memset(name, 0x55, sizeof name);
        enter_name(name);
        EXPECT_EQ(std::string(name), c.expected) << c.name;
        EXPECT_EQ(keys_left(), 0) << c.name << ": keys after ENTER were read";
        for (size_t i = NAME_ROW_SIZE; i < sizeof name; ++i) {
            EXPECT_EQ(name[i], 0x55) << c.name << ": byte " << i << " written";
        }
    }
}

// The key a letter, digit or blank is typed with.
void type_text(const std::string &text)
{
    for (char c : text) {
        if (c >= 'a' && c <= 'z') {
            press_key(KEY_A + (c - 'a'), c);
        } else if (c >= 'A' && c <= 'Z') {
            press_key(KEY_A + (c - 'A'), c);
        } else if (c >= '0' && c <= '9') {
            press_key(c == '0' ? KEY_0 : KEY_1 + (c - '1'), c);
        } else {
            press_key(KEY_SPACE, ' ');
        }
    }
}

// Pixels where the table's white text on `shown` differs from the title and
// these rows drawn where the table draws them; the first few are reported.
int table_text_mismatches(BITMAP *shown, const Rows &rows, const std::string &context)
{
    BITMAP *text = create_bitmap(320, 240);
    clear_bitmap(text);
    textout_centre_ex(text, game.main_font, "Quasmoor High Scores", 160, 10, 255, -1);
    for (int i = 1; i <= HIGH_SCORE_ROWS; ++i) {
        const auto &row = rows[i - 1];
        textout_ex(text, game.main_font, row.first.c_str(), 10, 27 + 13 * i, 255, -1);
        std::string score = std::to_string(row.second);
        textout_right_ex(text, game.main_font, score.c_str(), 310, 27 + 13 * i, 255, -1);
    }
    int mismatches = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            bool drawn = getpixel(shown, x, y) == 255, expected = getpixel(text, x, y) == 255;
            if (drawn != expected && ++mismatches <= 5) {
                ADD_FAILURE() << context << ": text pixel (" << x << ", " << y << ") drawn "
                              << drawn << ", expected " << expected;
            }
        }
    }
    destroy_bitmap(text);
    return mismatches;
}

TEST_F(HighScores, AFinishedGameIsSortedIntoTheFile)
{
    struct Case {
        const char *name;
        int32_t score;
        std::string typed; // the name typed before ENTER
        int row;           // where the new entry lands; 0: nowhere, no name asked for
    };
    const std::vector<Case> cases = {
        {"500 equals the last row and does not qualify", 500, "", 0},
        {"501 replaces the last row", 501, "Zed", 15},
        {"a tie goes below the equal score", 7000, "Tie 2", 5},
        {"above 10000 becomes row 1", 10001, "Top", 1},
        {"ENTER on an empty name writes an empty name line", 20000, "", 1},
    };
    for (const Case &c : cases) {
        std::remove(HIGH_SCORE_FILE);
        clear_key_script();
        game.score = c.score;
        int names_asked = 0;
        set_readkey_probe([&] { ++names_asked; });
        // The table is the last screen to look for a key.
        BITMAP *table = nullptr;
        set_keypressed_probe([&] {
            if (table == nullptr) {
                table = create_bitmap(320, 240);
            }
            blit(game.back_buffer, table, 0, 0, 0, 0, 320, 240);
        });
        // Typed on the story page as it faded out: neither part of the name
        // nor the end of the table.
        type_key_now(KEY_X, 'x');
        if (c.row != 0) {
            type_text(c.typed);
            press_key(KEY_ENTER, 13);
        }
        press_key_after_polls(KEY_SPACE, ' ', 1);
        enter_high_score();
        clear_key_probes();
        Rows expected = DEFAULT_ROWS;
        if (c.row != 0) {
            expected.insert(expected.begin() + (c.row - 1), {c.typed, c.score});
            expected.pop_back();
        }
        EXPECT_EQ(read_file(HIGH_SCORE_FILE), file_text(expected)) << c.name;
        EXPECT_EQ(names_asked, c.row != 0 ? static_cast<int>(c.typed.size()) + 1 : 0) << c.name;
        ASSERT_NE(table, nullptr) << c.name << ": the table was not shown";
        EXPECT_EQ(table_text_mismatches(table, expected, c.name), 0) << c.name;
        destroy_bitmap(table);
        EXPECT_EQ(keys_waiting(), 1) << c.name << ": the key that ended the table is not waiting";
        EXPECT_EQ(keys_left(), 1) << c.name << ": a key was left unpressed";
    }
}

TEST_F(HighScores, NameEntryShowsThePromptAndTheNameSoFar)
{
    game.score = 20000;
    std::vector<BITMAP *> shots;
    PALETTE palette_at_entry;
    set_readkey_probe([&] {
        if (shots.empty()) {
            get_palette(palette_at_entry);
        }
        BITMAP *shot = create_bitmap(320, 200);
        blit(screen, shot, 0, 0, 0, 0, 320, 200);
        shots.push_back(shot);
    });
    type_text("Ze");
    press_key(KEY_ENTER, 13);
    press_key_after_polls(KEY_SPACE, ' ', 1);
    enter_high_score();
    clear_key_probes();
    ASSERT_EQ(shots.size(), 3u);
    const char *names_so_far[] = {"", "Z", "Ze"};
    BITMAP *expected = create_bitmap(320, 200);
    for (int i = 0; i < 3; ++i) {
        clear_bitmap(expected);
        textout_centre_ex(expected, game.main_font, "Congratulations!", 160, 84, 15, -1);
        textout_centre_ex(expected, game.main_font, "You made the high score list.", 160, 96, 15,
                          -1);
        textout_centre_ex(expected, game.main_font, "Please enter your name:", 160, 118, 15, -1);
        textout_centre_ex(expected, game.main_font, names_so_far[i], 160, 132, 15, -1);
        EXPECT_EQ(first_difference(shots[i], expected, 0, 0, expected->w - 1, 199), "")
            << "screen with the name \"" << names_so_far[i] << "\"";
        destroy_bitmap(shots[i]);
    }
    destroy_bitmap(expected);
    EXPECT_EQ(palette_difference(palette_at_entry, game.game_palette), "");
}

// The entry comes out of the black the story faded to: shown whole while the
// palette is still black, and only then faded in.
TEST_F(HighScores, TheEntryIsShownInBlackBeforeItFadesIn)
{
    game.score = 20000;
    press_key(KEY_ENTER, 13);
    press_key_after_polls(KEY_SPACE, ' ', 1);
    start_recording_frames();
    watch_palette_before_first_picture();
    set_palette(black_palette);
    enter_high_score();
    stop_recording_frames();
    EXPECT_TRUE(stop_watching_palette_was_black()) << "the entry was first shown in its colours";
    clear_key_script();
}

// A score that cannot be written is shown all the same, merged into the table
// of that moment, with one line under the title saying it could not be kept;
// the line stands on the rings without a background of its own.
TEST_F(HighScores, AScoreThatCannotBeKeptIsShownWithALineSayingSo)
{
    struct Case {
        const char *name;
        bool fifo;          // hiscores.lst is a FIFO: it cannot be read
        rlim_t write_limit; // 0: none
        bool kept;
    };
    const std::vector<Case> cases = {
        {"a table that takes the row", false, 0, true},
        {"a disk that takes no more bytes", false, 64, false},
        {"a FIFO in the table's place", true, 0, false},
    };
    BITMAP *line = create_bitmap(320, 240);
    clear_bitmap(line);
    textout_centre_ex(line, game.main_font, "Your score could not be kept.", 160, 25, 255, -1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(HIGH_SCORE_FILE);
        if (c.fifo) {
            ASSERT_EQ(mkfifo(HIGH_SCORE_FILE, 0644), 0);
        } else {
            write_file(HIGH_SCORE_FILE, DEFAULT_FILE_TEXT);
        }
        clear_key_script();
        game.score = 7000;
        BITMAP *table = create_bitmap(320, 240);
        set_keypressed_probe([&] { blit(game.back_buffer, table, 0, 0, 0, 0, 320, 240); });
        type_text("Tie 2");
        press_key(KEY_ENTER, 13);
        press_key_after_polls(KEY_SPACE, ' ', 1);
        if (c.write_limit != 0) {
            FileSizeLimit limit(c.write_limit);
            enter_high_score();
        } else {
            enter_high_score();
        }
        clear_key_probes();
        Rows expected = DEFAULT_ROWS;
        expected.insert(expected.begin() + 4, {"Tie 2", 7000});
        expected.pop_back();
        // The rows, with the band of the line between the title and them left out.
        BITMAP *rows_only = create_bitmap(320, 240);
        blit(table, rows_only, 0, 0, 0, 0, 320, 240);
        rectfill(rows_only, 0, 24, 319, 37, 0);
        EXPECT_EQ(table_text_mismatches(rows_only, expected, c.name), 0);
        destroy_bitmap(rows_only);
        if (!c.fifo) {
            EXPECT_EQ(read_file(HIGH_SCORE_FILE), c.kept ? file_text(expected) : DEFAULT_FILE_TEXT);
        }
        int wrong = 0;
        for (int y = 24; y <= 37; ++y) {
            for (int x = 0; x < 320; ++x) {
                const bool lit = getpixel(table, x, y) == 255;
                wrong += lit != (!c.kept && getpixel(line, x, y) == 255);
                // Around the letters the rings show as in the mirror rows.
                const int below = getpixel(table, x, 240 - y);
                wrong += !lit && below != 255 && getpixel(table, x, y) != below;
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels of the line under the title";
        destroy_bitmap(table);
        std::remove(HIGH_SCORE_FILE);
    }
    destroy_bitmap(line);
}

// The ring palette after `turns` rotations of entries 0..127.
void ring_palette(int turns, PALETTE palette)
{
    for (int n = 0; n < PAL_SIZE; ++n) {
        palette[n] = RGB{0, 0, 0, 0};
    }
    for (int n = 0; n < 128; ++n) {
        int original = ((n - turns) % 128 + 128) % 128;
        palette[n].b = static_cast<unsigned char>(original < 64 ? original : 127 - original);
    }
    palette[255] = RGB{63, 63, 63, 0};
}

TEST_F(HighScores, TheTableStandsOnRingsWhoseColoursTravelOutward)
{
    Rows rows(HIGH_SCORE_ROWS, {"", 0});
    rows[0] = {"%s%s%n", 123456};
    rows[1] = {"Ann", -7};
    rows[2] = {"\xff\xc3", 1}; // not UTF-8: the font draws what it can, nothing more
    write_file(HIGH_SCORE_FILE, file_text(rows));
    std::vector<std::vector<RGB>> palettes;
    set_keypressed_probe([&] {
        PALETTE now;
        get_palette(now);
        palettes.emplace_back(now, now + PAL_SIZE);
    });
    const int polls = 6;
    type_key_now(KEY_ENTER, 13); // the key that chose the table in the menu, typed twice
    type_key_now(KEY_ENTER, 13);
    press_key_after_polls(KEY_Q, 'q', polls);
    show_high_scores();
    clear_key_probes();

    // One pass of rotation follows each poll until the key shows.
    ASSERT_EQ(palettes.size(), static_cast<size_t>(polls + 1));
    for (size_t k = 0; k < palettes.size(); ++k) {
        PALETTE expected;
        ring_palette(static_cast<int>(k), expected);
        EXPECT_EQ(palette_difference(palettes[k].data(), expected), "") << "poll " << k;
    }
    PALETTE after;
    get_palette(after);
    EXPECT_EQ(palette_difference(after, black_palette), "") << "after the table";
    EXPECT_EQ(keys_waiting(), 1) << "the key that ended the table was taken";
    EXPECT_EQ(keys_left(), 1);

    // Ring r shows colour r mod 127; text is the only colour 255.
    BITMAP *bb = game.back_buffer;
    EXPECT_EQ(getpixel(bb, 160, 120), 1);
    for (int r = 1; r <= 159; ++r) {
        EXPECT_EQ(getpixel(bb, 160 - r, 120), r % 127) << "left of centre at radius " << r;
    }
    for (int r = 1; r <= 119; ++r) {
        EXPECT_EQ(getpixel(bb, 160, 120 + r), r % 127) << "below centre at radius " << r;
    }
    for (int r = 1; r <= 90; ++r) {
        EXPECT_EQ(getpixel(bb, 160 + r, 120), r % 127) << "right of centre at radius " << r;
        EXPECT_EQ(getpixel(bb, 160, 120 - r), r % 127) << "above centre at radius " << r;
    }
    EXPECT_EQ(table_text_mismatches(bb, rows, "the table"), 0);
    // The title has no background of its own: around its letters the rings show
    // as they do in the mirror rows below the centre, where only a score stands.
    int covered = 0;
    for (int y = 1; y <= 30; ++y) {
        for (int x = 0; x < 320; ++x) {
            int above = getpixel(bb, x, y), below = getpixel(bb, x, 240 - y);
            covered += above != 255 && below != 255 && above != below;
        }
    }
    EXPECT_EQ(covered, 0) << "ring pixels around the title unlike their mirror image";
}

// The pad on the high-score screens: its buttons end a name typed on the
// keyboard, and any push ends the table.
class HighScoresPad : public HighScoreFixture
{
  protected:
    ScriptedPad pad;
};

TEST_F(HighScoresPad, TheFirstButtonOrStartEndsTheNameTypedOnTheKeyboard)
{
    using P = PadInput;
    struct Case {
        const char *name;
        PadInput held;                 // since the page before, or nothing
        std::string typed;             // on the keyboard, first
        std::vector<PadInput> between; // pushes that must neither end nor add
        std::string typed_after;
        PadInput ending;
        std::string expected;
    };
    // One case a row.
    // clang-format off
    const std::vector<Case> cases = {
        {"the first button", P::nothing, "Ann", {}, "", P::button_0, "Ann"},
        {"Start", P::nothing, "Bo 2", {}, "", P::start, "Bo 2"},
        {"Back, another button and the stick in between", P::nothing, "C",
         {P::back, P::other_button, P::stick_left, P::stick_down}, "y", P::button_0, "Cy"},
        {"the first button held on from the page before", P::button_0, "Di", {}, "", P::button_0,
         "Di"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clear_key_script();
        std::remove(HIGH_SCORE_FILE);
        game.score = 20000;
        connect_scripted_pad();
        if (c.held != P::nothing) {
            set_pad_input(joy[0], c.held, true);
            hold_past_repeat_delay();
            release_pad(c.held);
        }
        type_text(c.typed);
        for (PadInput input : c.between) {
            push_pad(input);
        }
        type_text(c.typed_after);
        push_pad(c.ending);
        press_key_after_polls(KEY_SPACE, ' ', 1); // for the table
        enter_high_score();
        Rows expected = DEFAULT_ROWS;
        expected.insert(expected.begin(), {c.expected, 20000});
        expected.pop_back();
        EXPECT_EQ(read_file(HIGH_SCORE_FILE), file_text(expected));
        EXPECT_EQ(keys_waiting(), 1) << "the table's key";
        EXPECT_EQ(keys_left(), 1) << "keys and pad steps left unread";
    }
}

TEST_F(HighScoresPad, APadPushMadeOnceTheTableShowsEndsIt)
{
    for (const PagePush &push : PAGE_PUSHES) {
        SCOPED_TRACE(push.name);
        clear_key_script();
        script_page_push(push);
        press_key(KEY_Q, 'q'); // ends the table only when the pad did not
        show_high_scores();
        EXPECT_EQ(keys_waiting(), 0) << "the key ended the table, not the pad";
        EXPECT_EQ(keys_left(), 1) << "the table ended before the pad's push";
    }
}

} // namespace

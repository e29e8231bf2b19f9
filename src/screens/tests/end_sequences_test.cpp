// The game-over and victory sequences: the last picture of the play field, the
// shrinking transition, the stories on their pages, the victory picture and
// its fallback, and what both leave behind for the next game.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/saved_game.h"
#include "app/saved_game_bytes.h"
#include "app/sounds.h"
#include "screens/end_sequences.h"
#include "screens/high_score_file.h"
#include "tests/support/frame_recorder.h"
#include "tests/support/key_probe.h"
#include "tests/support/pad_steps.h"
#include "tests/support/picture_compare.h"
#include "tests/support/test_support.h"

// What these screens show is checked, not how long their fades take.
const testing::Environment *const fast_retrace =
    testing::AddGlobalTestEnvironment(new FastRetrace(8));

// The binary is linked with --wrap=set_palette: while recording, each palette
// sent is noted with the number of pictures the screen had been sent before.
extern "C" void __real_set_palette(const RGB *palette);

namespace
{

struct SentPalette {
    size_t frames_before;
    bool lit; // any colour but black
};
std::vector<SentPalette> palettes_sent;
bool recording_palettes = false;

} // namespace

extern "C" void __wrap_set_palette(const RGB *palette)
{
    if (recording_palettes) {
        const bool lit = !palette_difference(palette, black_palette).empty();
        palettes_sent.push_back({recorded_frames().size(), lit});
    }
    __real_set_palette(palette);
}

namespace
{

// What a page looks like while it waits for its key.
struct PageAtKey {
    BITMAP *picture = nullptr; // copy of the back buffer
    PALETTE palette;
    int gameover_voice_position = -1;
    int gameover_voice_pan = -1;
};

const char *const VICTORY_LINES[12] = {
    "Congratulations!",
    "",
    "You have vanquished the alien threat",
    "and return victorious to your home world.",
    "Lavished with medals and trophies, your",
    "space ship will later be placed in a museum",
    "and your heroic story told to all who come",
    "to visit. Your skills are already revered",
    "throughout the galaxies, and all future",
    "alien defenders will aspire to be like you.",
    "Enjoy your success, my friend, for indeed",
    "you have earned it.",
};

class EndSequences : public testing::Test
{
  protected:
    void SetUp() override
    {
        reset_play_state();
        game.score = 0; // never qualifies: no name entry in these tests
        write_file("game.sav", std::string(SAVED_GAME_SIZE, '\x01'));
        write_file("dump.scr", std::string(100, '\x02'));
        std::remove(HIGH_SCORE_FILE);
    }
    void TearDown() override
    {
        clear_key_probes();
        clear_key_script();
        if (page.picture != nullptr) {
            destroy_bitmap(page.picture);
        }
    }

    // Scripts the page's key and the table's key, and keeps a copy of the
    // page at the first readkey. The shots fired in the last moments of play
    // are still in the keyboard buffer: they must not turn the page.
    void watch_page()
    {
        type_key_now(KEY_SPACE, ' ');
        type_key_now(KEY_SPACE, ' ');
        set_readkey_probe([this] {
            if (page.picture != nullptr) {
                return;
            }
            page.picture = create_bitmap(320, 240);
            blit(game.back_buffer, page.picture, 0, 0, 0, 0, 320, 240);
            get_palette(page.palette);
            page.gameover_voice_position = voice_get_position(game.voices[SFX_GAMEOVER]);
            page.gameover_voice_pan = voice_get_pan(game.voices[SFX_GAMEOVER]);
        });
        press_key(KEY_ENTER, 13);
        press_key_after_polls(KEY_Q, 'q', 1);
    }

    // What every finished game leaves: menu flag, no saved game, the table
    // shown and faded out, the table's key still waiting.
    void expect_game_finished(const char *sequence)
    {
        EXPECT_EQ(game.quit_to_menu, FLAG_TRUE) << sequence;
        EXPECT_TRUE(file_exists("game.sav")) << sequence;
        EXPECT_EQ(read_file("game.sav").size(), 0u) << sequence << ": game.sav not emptied";
        EXPECT_EQ(read_file("dump.scr").size(), 0u) << sequence << ": dump.scr not emptied";
        EXPECT_FALSE(saved_game_available()) << sequence;
        EXPECT_TRUE(file_exists(HIGH_SCORE_FILE)) << sequence << ": the table was not shown";
        PALETTE now;
        get_palette(now);
        EXPECT_EQ(palette_difference(now, black_palette), "") << sequence << " ends black";
        EXPECT_EQ(keys_waiting(), 1) << sequence << ": the key that ended the table";
        EXPECT_EQ(keys_left(), 1) << sequence << ": the page did not wait for its key";
        EXPECT_EQ(bitmap_color_depth(game.back_buffer), 8) << sequence;
        EXPECT_EQ(game.back_buffer->w, 320) << sequence;
        EXPECT_EQ(game.back_buffer->h, 240) << sequence;
    }

    PageAtKey page;
};

TEST_F(EndSequences, TheLastPictureGetsTheShotsStillInFlightAndTheStars)
{
    struct ShotCase {
        const char *name;
        int slot;
        int32_t active;
        int x;
        bool drawn;
    };
    const std::vector<ShotCase> cases = {
        {"first slot in flight", 1, FLAG_TRUE, 40, true},
        {"last slot in flight", 80, FLAG_TRUE, 60, true},
        {"free slot", 5, FLAG_FALSE, 80, false},
        {"slot 0 is never a shot", 0, FLAG_TRUE, 100, false},
        {"slot 81 is beyond the aliens' shots", 81, FLAG_TRUE, 120, false},
    };
    for (const ShotCase &c : cases) {
        game.enemy_shots[c.slot] = Shot{c.x, 50, 8, 57, FLAG_TRUE, c.active};
    }
    game.stars[1] = Star{200.0f, 30.0f, 21};
    game.stars[2] = Star{210.0f, 31.0f, 22};
    putpixel(game.back_buffer, 210, 31, 9); // something already there hides the star
    complete_last_picture();
    for (const ShotCase &c : cases) {
        for (int y = 50; y <= 58; ++y) {
            EXPECT_EQ(getpixel(game.back_buffer, c.x, y), c.drawn ? 57 : 0)
                << c.name << " at row " << y;
        }
        EXPECT_EQ(getpixel(game.back_buffer, c.x, 59), 0) << c.name << " below the line";
    }
    EXPECT_EQ(getpixel(game.back_buffer, 200, 30), 21) << "star on black";
    EXPECT_EQ(getpixel(game.back_buffer, 210, 31), 9) << "star behind a drawn pixel";
}

TEST_F(EndSequences, TheShrinkingPictureLeavesNothingOfItselfBehind)
{
    clear_to_color(game.back_buffer, 7);
    clear_to_color(screen, 9);
    start_recording_frames(true);
    shrink_transition();
    stop_recording_frames();

    // One step per pixel of half the width, each held for 5 ms: step s shows
    // the picture inside a black frame from (s, s * 240 / 320), s pixels in from
    // each side, and nothing of the larger pictures before it; the screen's
    // bottom row is blackened at every step, the first one included.
    const std::vector<RecordedFrame> &steps = recorded_frames();
    const std::vector<RecordedWait> &waits = recorded_waits();
    ASSERT_EQ(steps.size(), 160u) << "steps";
    ASSERT_EQ(waits.size(), 160u) << "rests";
    for (int s = 0; s < 160; ++s) {
        EXPECT_FALSE(waits[s].retrace) << "step " << s;
        EXPECT_EQ(waits[s].ms, 5u) << "step " << s;
        int x = s, y = s * 240 / 320, w = 320 - 2 * s, h = w * 240 / 320;
        int wrong = 0;
        std::string first;
        for (int py = 0; py < 240; ++py) {
            for (int px = 0; px < 320; ++px) {
                bool inside = px > x && px < x + w && py > y && py < y + h && py < 239;
                int colour = steps[s].at(px, py);
                if (colour != (inside ? 7 : 0) && wrong++ == 0) {
                    first = "(" + std::to_string(px) + ", " + std::to_string(py) + ") is " +
                            std::to_string(colour);
                }
            }
        }
        ASSERT_EQ(wrong, 0) << "step " << s << ": pixels that differ, the first " << first;
    }

    int left_over = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            int colour = getpixel(screen, x, y);
            if (colour != 0 && ++left_over <= 5) {
                ADD_FAILURE() << "screen pixel (" << x << ", " << y << ") is " << colour;
            }
        }
    }
    EXPECT_EQ(left_over, 0);
    int touched = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            touched += getpixel(game.back_buffer, x, y) != 7;
        }
    }
    EXPECT_EQ(touched, 0) << "the transition drew on the back buffer";
}

TEST_F(EndSequences, GameOverTellsItsStoryUnderTheAlienAndEndsTheGame)
{
    game.lives = -1;
    game.enemy_shots[3] = Shot{100, 60, 8, 56, FLAG_TRUE, FLAG_TRUE};
    watch_page();
    set_palette(game.game_palette);
    palettes_sent.clear();
    recording_palettes = true;
    start_recording_frames();
    show_game_over();
    stop_recording_frames();
    recording_palettes = false;
    clear_key_probes();

    // First the play field's last picture, with the aliens' shots, then the
    // shrinking transition's 160 steps of 5 ms before the story.
    const std::vector<RecordedFrame> &frames = recorded_frames();
    ASSERT_FALSE(frames.empty()) << "nothing was shown";
    EXPECT_EQ(frames[0].at(100, 64), 56) << "the aliens' shot in the last picture of play";
    int shrink_steps = 0;
    for (const RecordedWait &wait : recorded_waits()) {
        shrink_steps += !wait.retrace && wait.ms == 5 && wait.frames_before == 1;
    }
    EXPECT_EQ(shrink_steps, 160) << "steps of the shrinking transition";

    ASSERT_NE(page.picture, nullptr) << "the story never waited for a key";
    // The story goes to the screen whole, in black, before it fades in.
    ASSERT_GE(frames.size(), 2u) << "the story was never shown";
    int differing = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            differing += frames[1].at(x, y) != getpixel(page.picture, x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0) << "the second picture shown is not the story";
    bool dark_when_shown = false;
    for (const SentPalette &sent : palettes_sent) {
        if (sent.frames_before == 1) {
            dark_when_shown = !sent.lit;
        }
    }
    EXPECT_TRUE(dark_when_shown) << "the story was first shown in other colours than black";
    struct Line {
        const char *text;
        int y;
        int colour;
    };
    const Line lines[] = {
        {"Game Over!", 84, 31},
        {"The alien invasion was successful.", 108, 199},
        {"Once the enemy forces found your head,", 120, 198},
        {"they put it on display as a warning to", 132, 197},
        {"any other planets that might get in ", 144, 196},
        {"their way.", 156, 195},
    };
    BITMAP *expected = create_bitmap(320, 240);
    clear_bitmap(expected);
    for (const Line &line : lines) {
        textout_centre_ex(expected, game.main_font, line.text, 160, line.y, line.colour, -1);
    }
    draw_sprite(expected, game.sprite_slots[23], 148, 52);
    EXPECT_EQ(first_difference(page.picture, expected), "") << "game-over page";
    destroy_bitmap(expected);
    EXPECT_EQ(palette_difference(page.palette, game.game_palette), "") << "faded in";
    EXPECT_NE(page.gameover_voice_position, -1) << "the game-over sound is not playing";
    EXPECT_EQ(page.gameover_voice_pan, 127);
    expect_game_finished("game over");
}

// A victory picture with a pattern that avoids the text colours, and a
// palette whose entries 254 and 255 the story must override.
void write_victory_picture(PALETTE palette)
{
    BITMAP *picture = create_bitmap(320, 240);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            putpixel(picture, x, y, 1 + (x / 8 + y / 8) % 200);
        }
    }
    for (int n = 0; n < PAL_SIZE; ++n) {
        palette[n] = RGB{static_cast<unsigned char>(n % 64), static_cast<unsigned char>(n / 4),
                         static_cast<unsigned char>(63 - n % 64), 0};
    }
    palette[254] = RGB{63, 0, 0, 0};
    palette[255] = RGB{0, 0, 63, 0};
    save_bmp(VICTORY_PICTURE_FILE, picture, palette);
    destroy_bitmap(picture);
}

// The story over `background`, as it should stand on the page.
BITMAP *victory_page(BITMAP *background)
{
    BITMAP *page = create_bitmap(320, 240);
    blit(background, page, 0, 0, 0, 0, 320, 240);
    for (int n = 1; n <= 12; ++n) {
        int y = 50 + 12 * (n - 1);
        textout_centre_ex(page, game.main_font, VICTORY_LINES[n - 1], 160, y + 1, 254, -1);
        textout_centre_ex(page, game.main_font, VICTORY_LINES[n - 1], 160, y, 255, -1);
    }
    return page;
}

TEST_F(EndSequences, VictoryTellsItsStoryOverThePictureWhichBecomesTheBackBuffer)
{
    PALETTE picture_palette;
    write_victory_picture(picture_palette);
    BITMAP *picture = load_bmp(VICTORY_PICTURE_FILE, nullptr);
    ASSERT_NE(picture, nullptr);
    BITMAP *old_back_buffer = game.back_buffer;
    game.level = 11;
    watch_page();
    show_victory();
    clear_key_probes();

    ASSERT_NE(page.picture, nullptr) << "the story never waited for a key";
    BITMAP *expected = victory_page(picture);
    EXPECT_EQ(first_difference(page.picture, expected), "") << "victory page";
    destroy_bitmap(expected);
    destroy_bitmap(picture);
    EXPECT_EQ(palette_difference(page.palette, picture_palette, {254, 255}), "");
    EXPECT_EQ(rgb_text(page.palette[254]), "23,23,23") << "shadow grey";
    EXPECT_EQ(rgb_text(page.palette[255]), "63,63,63") << "text white";
    EXPECT_NE(game.back_buffer, old_back_buffer) << "the picture did not become the back buffer";
    EXPECT_EQ(game.level, 11);
    expect_game_finished("victory");
}

// The page is on the screen whole before its fade in begins, and after its
// key it fades out, palette by palette, before the table comes.
TEST_F(EndSequences, VictoryShowsItsWholePageThenFadesInAndAfterItsKeyFadesOut)
{
    PALETTE picture_palette;
    write_victory_picture(picture_palette);
    BITMAP *picture = load_bmp(VICTORY_PICTURE_FILE, nullptr);
    ASSERT_NE(picture, nullptr);
    BITMAP *expected = victory_page(picture);
    destroy_bitmap(picture);
    game.level = 11;
    watch_page();
    size_t frames_at_key = 0;
    size_t palettes_at_key = 0;
    set_readkey_probe([&] {
        if (frames_at_key == 0) {
            frames_at_key = recorded_frames().size();
            palettes_at_key = palettes_sent.size();
        }
    });
    // Play's colours were on the screen: the page must not show in them.
    set_palette(game.game_palette);
    palettes_sent.clear();
    recording_palettes = true;
    start_recording_frames();
    show_victory();
    stop_recording_frames();
    recording_palettes = false;
    clear_key_probes();

    const std::vector<RecordedFrame> &frames = recorded_frames();
    ASSERT_GE(frames_at_key, 1u) << "nothing shown before the key";
    int differing = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            differing += frames[0].at(x, y) != getpixel(expected, x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0) << "the first picture shown is not the whole page";
    bool dark_when_shown = false;
    for (const SentPalette &sent : palettes_sent) {
        if (sent.frames_before == 0) {
            dark_when_shown = !sent.lit;
        }
    }
    EXPECT_TRUE(dark_when_shown) << "the page was first shown in other colours than black";
    // Sent after the key and before the table's first picture: the fade
    // out's steps, from the page's own colours down to black.
    int lit = 0;
    int dark = 0;
    for (size_t n = palettes_at_key; n < palettes_sent.size(); ++n) {
        if (palettes_sent[n].frames_before == frames_at_key) {
            (palettes_sent[n].lit ? lit : dark) += 1;
        }
    }
    EXPECT_GE(lit, 1) << "no fade out after the key";
    EXPECT_GE(dark, 1) << "not faded to black";
    destroy_bitmap(expected);
    expect_game_finished("victory");
}

TEST_F(EndSequences, VictoryWithoutAUsablePictureTellsItsStoryOnBlack)
{
    struct Case {
        const char *name;
        void (*prepare)();
    };
    const Case cases[] = {
        {"missing", [] { std::remove(VICTORY_PICTURE_FILE); }},
        {"not a picture", [] { write_file(VICTORY_PICTURE_FILE, "BM not really a bitmap"); }},
        {"wrong size",
         [] {
             BITMAP *small = create_bitmap(100, 80);
             clear_to_color(small, 3);
             save_bmp(VICTORY_PICTURE_FILE, small, black_palette);
             destroy_bitmap(small);
         }},
    };
    BITMAP *black = create_bitmap(320, 240);
    clear_bitmap(black);
    BITMAP *expected = victory_page(black);
    for (const Case &c : cases) {
        reset_play_state();
        write_file("game.sav", std::string(SAVED_GAME_SIZE, '\x01'));
        clear_to_color(game.back_buffer, 7); // the last level's picture
        c.prepare();
        if (page.picture != nullptr) {
            destroy_bitmap(page.picture);
            page.picture = nullptr;
        }
        watch_page();
        show_victory();
        clear_key_probes();
        ASSERT_NE(page.picture, nullptr) << c.name << ": the story never waited for a key";
        EXPECT_EQ(first_difference(page.picture, expected), "") << c.name;
        EXPECT_EQ(rgb_text(page.palette[0]), "0,0,0") << c.name << ": background";
        EXPECT_EQ(rgb_text(page.palette[254]), "23,23,23") << c.name << ": shadow";
        EXPECT_EQ(rgb_text(page.palette[255]), "63,63,63") << c.name << ": text";
        expect_game_finished(c.name);
        clear_key_script();
    }
    destroy_bitmap(expected);
    destroy_bitmap(black);
}

class EndSequencesPad : public EndSequences
{
  protected:
    ScriptedPad pad;
};

// The fire button may well be held as the last alien falls: the story must
// stand until a push made once it shows.
TEST_F(EndSequencesPad, APadPushMadeOnceTheStoryShowsTurnsThePage)
{
    for (const PagePush &push : PAGE_PUSHES) {
        SCOPED_TRACE(push.name);
        reset_play_state();
        game.score = 0;
        bool pushed_on_page = false;
        // The game is finished only once the page is turned.
        script_page_push(push, [&pushed_on_page] { pushed_on_page = game.quit_to_menu == 0; });
        press_key_after_polls(KEY_SPACE, ' ', 1); // ends the table, which leaves it waiting
        press_key(KEY_Q, 'q');                    // would end the table had it turned the page
        show_victory();
        EXPECT_TRUE(pushed_on_page) << "the pad was pushed after the page was turned";
        EXPECT_EQ(keys_waiting(), 1) << "the table's key";
        EXPECT_EQ(keys_left(), 2) << "the key turned the page, not the pad";
        EXPECT_EQ(game.quit_to_menu, FLAG_TRUE);
    }
}

} // namespace

// The title menu driven by scripted keys: what the menu shows before each key
// is read (highlight, entry colours, palette), the settings and their bounds,
// and what each choice leaves behind.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/game_state.h"
#include "app/main_loop.h"
#include "app/saved_game.h"
#include "app/saved_game_bytes.h"
#include "screens/title_menu.h"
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

constexpr int ENTRIES = 7;

// Saved-game files the menu may find.
enum class SaveFile { none, empty, four_bytes, zeros, whole };

enum class Outcome { new_game, resumed, high_scores };

// What the menu showed when it asked for a key.
struct Seen {
    std::array<int, ENTRIES + 1> colour;  // per entry: its one text colour, -1 mixed or none
    int stray_pixels;                     // pixels off the text lines unlike the backdrop
    PALETTE palette;                      // installed at that moment
    int32_t frame_delay_ms, level, lives; // the settings as shown
};

std::vector<Seen> seen;
BITMAP *backdrop;          // what the menu should show behind its entries
size_t damage_save_at = 0; // when non-zero: before this key is read, "game.sav" is spoilt

int entry_top(int entry)
{
    return 105 + 13 * entry;
}

int band_height()
{
    int height = text_height(game.main_font);
    return height < 13 ? height : 13;
}

bool in_text_band(int y)
{
    for (int entry = 1; entry <= ENTRIES; ++entry) {
        if (y >= entry_top(entry) && y < entry_top(entry) + band_height()) {
            return true;
        }
    }
    return false;
}

Seen look_at_menu()
{
    Seen now{};
    for (int entry = 1; entry <= ENTRIES; ++entry) {
        int colour = -1;
        for (int y = entry_top(entry); y < entry_top(entry) + band_height(); ++y) {
            for (int x = 0; x < game.screen_w; ++x) {
                int pixel = getpixel(game.back_buffer, x, y);
                if (pixel == getpixel(backdrop, x, y)) {
                    continue;
                }
                colour = (colour == -1 || colour == pixel) ? pixel : -2;
            }
        }
        now.colour[entry] = colour < 0 ? -1 : colour;
    }
    for (int y = 0; y < game.screen_h; ++y) {
        for (int x = 0; x < game.screen_w; ++x) {
            if (!in_text_band(y) && getpixel(game.back_buffer, x, y) != getpixel(backdrop, x, y)) {
                ++now.stray_pixels;
            }
        }
    }
    get_palette(now.palette);
    now.frame_delay_ms = game.frame_delay_ms;
    now.level = game.level;
    now.lives = game.lives;
    return now;
}

void record_menu()
{
    seen.push_back(look_at_menu());
    if (seen.size() == damage_save_at) {
        write_file("game.sav", std::string(SAVED_GAME_SIZE, '\0'));
    }
}

// The picture the menu should draw on: "title.bmp" when it is a 320x240
// picture, black otherwise.
void expect_backdrop(PALETTE palette)
{
    if (backdrop != nullptr) {
        destroy_bitmap(backdrop);
    }
    backdrop = load_bitmap("title.bmp", palette);
    if (backdrop == nullptr || backdrop->w != 320 || backdrop->h != 240) {
        if (backdrop != nullptr) {
            destroy_bitmap(backdrop);
        }
        backdrop = create_bitmap(320, 240);
        clear_bitmap(backdrop);
    }
}

// A saved game that the loader accepts, written by the game's own save.
void write_whole_save(int32_t level, int32_t lives, int32_t score)
{
    reset_play_state();
    game.level = level;
    game.lives = lives;
    game.score = score;
    game.columns = 4;
    game.rows = 3;
    game.march_period = 400;
    game.fire_odds = 35;
    game.march_direction = 2;
    game.player_x = 101;
    game.player_y = 215;
    for (int n = 1; n <= game.columns * game.rows; ++n) {
        Enemy &enemy = game.enemies[n];
        int column = (n - 1) % game.columns;
        enemy.x = 5 + 31 * column;
        enemy.y = 26 + 27 * ((n - 1) / game.columns);
        enemy.sprite_base = 18 + 2 * column;
        enemy.alive = n % 3 == 0 ? FLAG_FALSE : FLAG_TRUE;
    }
    rectfill(game.back_buffer, 40, 190, 90, 200, 77);
    save_game();
}

void set_up_save(SaveFile save)
{
    std::remove("game.sav");
    std::remove("dump.scr");
    switch (save) {
    case SaveFile::none:
        break;
    case SaveFile::empty:
        write_file("game.sav", "");
        break;
    case SaveFile::four_bytes:
        write_file("game.sav", std::string("\x03\0\0\0", 4));
        break;
    case SaveFile::zeros:
        write_file("game.sav", std::string(SAVED_GAME_SIZE, '\0'));
        break;
    case SaveFile::whole:
        write_whole_save(3, 2, 1230);
        break;
    }
}

// The state the top-level loop leaves before each visit of the menu.
void arrive_at_menu()
{
    reset_play_state();
    reset_for_title_menu();
}

// Runs the menu on scripted keys and returns how many keys it left unread.
int run_menu(const std::vector<int> &keys, Outcome outcome)
{
    // The key that ended the screen before, still in the buffer: the menu
    // must wait for a key pressed once it shows.
    type_key_now(KEY_ENTER, 13);
    for (int scancode : keys) {
        press_key(scancode, scancode == KEY_ENTER ? 13 : 0);
    }
    if (outcome == Outcome::high_scores) {
        // The table waits with keypressed() and leaves its key behind.
        press_key_after_polls(KEY_SPACE, ' ', 2);
    }
    seen.clear();
    set_readkey_probe(record_menu);
    show_title_menu();
    clear_key_probes();
    int left = keys_left();
    clear_key_script();
    return left;
}

std::vector<int> repeat(int scancode, int times)
{
    return std::vector<int>(static_cast<size_t>(times), scancode);
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const auto &part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

int colour_distance(const RGB &a, const RGB &b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Checks what the menu showed at each key against the expected highlights;
// "Continue Game" is offered at the first offered_keys keys. Without a
// picture's palette to match, the black backdrop and the three entry colours
// must be told apart at a glance.
void expect_menus(const std::vector<int> &highlights, size_t offered_keys, const RGB *picture)
{
    ASSERT_EQ(seen.size(), highlights.size()) << "keys read by the menu";
    for (size_t k = 0; k < seen.size(); ++k) {
        for (int entry = 1; entry <= ENTRIES; ++entry) {
            int expected = entry == highlights[k] ? 253 : 254;
            if (entry == 2 && k >= offered_keys) {
                expected = 255;
            }
            EXPECT_EQ(seen[k].colour[entry], expected)
                << "before key " << k + 1 << ", colour of entry " << entry;
        }
        EXPECT_EQ(seen[k].stray_pixels, 0) << "before key " << k + 1 << ", pixels off the text";
        EXPECT_TRUE(seen[k].frame_delay_ms >= 5 && seen[k].frame_delay_ms <= 20)
            << "before key " << k + 1 << ", speed " << seen[k].frame_delay_ms;
        EXPECT_TRUE(seen[k].level >= 1 && seen[k].level <= 10)
            << "before key " << k + 1 << ", level " << seen[k].level;
        EXPECT_TRUE(seen[k].lives >= 1 && seen[k].lives <= 7)
            << "before key " << k + 1 << ", lives " << seen[k].lives;
        for (int i : {0, 253, 254, 255}) {
            const RGB &got = seen[k].palette[i];
            if (picture != nullptr) {
                EXPECT_EQ(colour_distance(got, picture[i]), 0)
                    << "before key " << k + 1 << ", palette entry " << i << " differs";
                continue;
            }
            for (int j : {0, 253, 254, 255}) {
                if (j != i) {
                    EXPECT_GE(colour_distance(got, seen[k].palette[j]), 24)
                        << "before key " << k + 1 << ", palette entries " << i << " and " << j;
                }
            }
        }
        if (picture == nullptr) {
            EXPECT_EQ(colour_distance(seen[k].palette[0], RGB{0, 0, 0, 0}), 0)
                << "before key " << k + 1 << ", the backdrop is not black";
        }
    }
}

struct MenuCase {
    const char *name;
    SaveFile save;
    std::vector<int> keys;
    std::vector<int> highlights; // the highlighted entry as each key is read
    Outcome outcome;
    int32_t frame_delay_ms; // after the menu
    int32_t level;
    int32_t lives;
};

const std::vector<MenuCase> &menu_cases()
{
    // One case a row.
    // clang-format off
    static const std::vector<MenuCase> cases = {
        {"ENTER at once starts a new game", SaveFile::none, {KEY_ENTER}, {1},
         Outcome::new_game, 7, 1, 3},
        {"down skips the unavailable entry and up skips it back", SaveFile::none,
         {KEY_DOWN, KEY_UP, KEY_ENTER}, {1, 3, 1}, Outcome::new_game, 7, 1, 3},
        {"the highlight stops at both ends and never wraps", SaveFile::none,
         join({{KEY_UP}, repeat(KEY_DOWN, 6), repeat(KEY_UP, 5), {KEY_ENTER}}),
         {1, 1, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 1}, Outcome::new_game, 7, 1, 3},
        {"a whole saved game stops the highlight and resumes", SaveFile::whole,
         {KEY_DOWN, KEY_DOWN, KEY_UP, KEY_ENTER}, {1, 2, 3, 2}, Outcome::resumed, 7, 3, 2},
        {"an empty save file is not offered", SaveFile::empty, {KEY_DOWN, KEY_ENTER}, {1, 3},
         Outcome::high_scores, 7, 1, 3},
        {"four bytes are not a saved game", SaveFile::four_bytes, {KEY_DOWN, KEY_ENTER}, {1, 3},
         Outcome::high_scores, 7, 1, 3},
        {"a damaged save of the right length is not offered", SaveFile::zeros,
         {KEY_DOWN, KEY_UP, KEY_ENTER}, {1, 3, 1}, Outcome::new_game, 7, 1, 3},
        {"speed stays within 5 and 20", SaveFile::none,
         join({repeat(KEY_DOWN, 2), repeat(KEY_RIGHT, 20), repeat(KEY_LEFT, 20),
               repeat(KEY_RIGHT, 3), {KEY_ENTER}, repeat(KEY_UP, 2), {KEY_ENTER}}),
         join({{1, 3}, repeat(4, 45), {3, 1}}), Outcome::new_game, 8, 1, 3},
        {"level stays within 1 and 10", SaveFile::none,
         join({repeat(KEY_DOWN, 3), repeat(KEY_RIGHT, 15), repeat(KEY_LEFT, 11),
               repeat(KEY_RIGHT, 2), {KEY_ENTER}, repeat(KEY_UP, 3), {KEY_ENTER}}),
         join({{1, 3, 4}, repeat(5, 30), {4, 3, 1}}), Outcome::new_game, 7, 3, 3},
        {"lives stay within 1 and 7 and leave one fewer in reserve", SaveFile::none,
         join({repeat(KEY_DOWN, 4), repeat(KEY_RIGHT, 9), repeat(KEY_LEFT, 8),
               repeat(KEY_RIGHT, 1), {KEY_ENTER}, repeat(KEY_UP, 4), {KEY_ENTER}}),
         join({{1, 3, 4, 5}, repeat(6, 20), {5, 4, 3, 1}}), Outcome::new_game, 7, 1, 1},
        {"one ship to start with leaves none in reserve", SaveFile::none,
         join({repeat(KEY_DOWN, 4), repeat(KEY_LEFT, 3), repeat(KEY_UP, 4), {KEY_ENTER}}),
         join({{1, 3, 4, 5}, repeat(6, 4), {5, 4, 3, 1}}), Outcome::new_game, 7, 1, 0},
        {"arrows on the action entries and other keys change nothing", SaveFile::whole,
         join({{KEY_LEFT, KEY_RIGHT, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_DOWN, KEY_RIGHT},
               repeat(KEY_DOWN, 4), {KEY_LEFT, KEY_RIGHT, KEY_SPACE, KEY_A, KEY_ESC},
               repeat(KEY_UP, 6), {KEY_ENTER}}),
         {1, 1, 1, 2, 2, 2, 3, 3, 4, 5, 6, 7, 7, 7, 7, 7, 7, 6, 5, 4, 3, 2, 1},
         Outcome::new_game, 7, 1, 3},
        {"high scores, then back to the menu", SaveFile::none, {KEY_DOWN, KEY_ENTER}, {1, 3},
         Outcome::high_scores, 7, 1, 3},
    };
    // clang-format on
    return cases;
}

TEST(TitleMenu, KeySequences)
{
    for (const MenuCase &c : menu_cases()) {
        SCOPED_TRACE(c.name);
        set_up_save(c.save);
        arrive_at_menu();
        PALETTE picture;
        expect_backdrop(picture);
        int left = run_menu(c.keys, c.outcome);
        expect_menus(c.highlights, c.save == SaveFile::whole ? c.keys.size() : 0, picture);
        EXPECT_EQ(game.frame_delay_ms, c.frame_delay_ms) << "frame_delay_ms";
        EXPECT_EQ(game.level, c.level) << "level";
        EXPECT_EQ(game.lives, c.lives) << "lives";
        int32_t resumed = c.outcome == Outcome::resumed ? FLAG_TRUE : FLAG_FALSE;
        int32_t quit = c.outcome == Outcome::high_scores ? FLAG_TRUE : FLAG_FALSE;
        EXPECT_EQ(game.resume_pending, resumed) << "resume_pending";
        EXPECT_EQ(game.quit_to_menu, quit) << "quit_to_menu";
        if (c.outcome == Outcome::resumed) {
            EXPECT_EQ(game.score, 1230) << "score of the saved game";
            EXPECT_EQ(game.player_x, 101) << "player_x of the saved game";
            EXPECT_EQ(game.level_over, FLAG_FALSE) << "level_over";
            EXPECT_EQ(getpixel(game.back_buffer, 60, 195), 77) << "the saved picture";
        } else {
            EXPECT_EQ(game.score, 0) << "score";
        }
        EXPECT_EQ(left, c.outcome == Outcome::high_scores ? 1 : 0) << "keys left unread";
    }
}

// The menu fades in over its whole picture: the first picture it puts on the
// screen, before any key and in black, is the backdrop with every entry
// drawn, exactly as the picture it then waits on.
TEST(TitleMenu, FadesInOverTheWholeMenu)
{
    set_up_save(SaveFile::none);
    arrive_at_menu();
    PALETTE picture;
    expect_backdrop(picture);
    // Start-up leaves play's colours on the screen: the menu must not show in them.
    set_palette(game.game_palette);
    const int speed_before = game.frame_delay_ms;
    const int level_before = game.level;
    const int lives_before = game.lives;
    watch_palette_before_first_picture();
    start_recording_frames();
    run_menu({KEY_ENTER}, Outcome::new_game);
    stop_recording_frames();
    EXPECT_TRUE(stop_watching_palette_was_black()) << "the menu was first shown in other colours";
    const std::vector<RecordedFrame> &frames = recorded_frames();
    ASSERT_GE(frames.size(), 2u);
    const RecordedFrame &first = frames.front();
    const RecordedFrame &waited_on = frames[1];
    ASSERT_EQ(first.w, 320);
    ASSERT_EQ(waited_on.w, 320);
    int differing = 0;
    int entry_pixels = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            differing += first.at(x, y) != waited_on.at(x, y) ? 1 : 0;
            entry_pixels += in_text_band(y) && first.at(x, y) != getpixel(backdrop, x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0) << "the picture faded in is not the menu";
    EXPECT_GT(entry_pixels, 0) << "no entries on the picture faded in";

    // Each entry's text, centred, with the settings' values as they stood.
    BITMAP *expected = create_bitmap(320, 240);
    ASSERT_NE(expected, nullptr);
    blit(backdrop, expected, 0, 0, 0, 0, 320, 240);
    const char *const texts[ENTRIES + 1] = {nullptr,
                                            "Start New Game",
                                            "Continue Game",
                                            "See High Scores",
                                            "Adjust Speed: %d msec delay",
                                            "Start On Level: %d",
                                            "Start With Lives: %d",
                                            "Exit to OS"};
    const int values[ENTRIES + 1] = {0, 0, 0, 0, speed_before, level_before, lives_before};
    for (int entry = 1; entry <= ENTRIES; ++entry) {
        const int colour = entry == 1 ? 253 : entry == 2 ? 255 : 254;
        textprintf_centre_ex(expected, game.main_font, 160, entry_top(entry), colour, -1,
                             texts[entry], values[entry]);
    }
    int misdrawn = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            misdrawn += first.at(x, y) != getpixel(expected, x, y) ? 1 : 0;
        }
    }
    destroy_bitmap(expected);
    EXPECT_EQ(misdrawn, 0) << "the entries are not drawn as the menu's texts and values";
    // A choice leaves the menu faded out.
    PALETTE after;
    get_palette(after);
    EXPECT_EQ(palette_difference(after, black_palette), "")
        << "the menu did not fade out after the choice";
}

// Each setting is swept from its default past its highest value and back down
// past its lowest: both ends must show, and no key may pass either.
TEST(TitleMenu, EachSettingReachesBothEndsOfItsRangeAndStopsThere)
{
    struct Setting {
        const char *name;
        int entry;
        int32_t Seen::*shown;
        int32_t first; // on arrival
        int32_t lowest;
        int32_t highest;
    };
    const Setting settings[] = {
        {"Adjust Speed", 4, &Seen::frame_delay_ms, 7, 5, 20},
        {"Start On Level", 5, &Seen::level, 1, 1, 10},
        {"Start With Lives", 6, &Seen::lives, 4, 1, 7},
    };
    for (const Setting &s : settings) {
        SCOPED_TRACE(s.name);
        set_up_save(SaveFile::none);
        arrive_at_menu();
        PALETTE picture;
        expect_backdrop(picture);
        const int downs = s.entry - 2; // "Continue Game" is stepped over
        // One arrow more than the way to each end takes.
        const int rights = s.highest - s.first + 1;
        const int lefts = s.highest - s.lowest + 1;
        run_menu(join({repeat(KEY_DOWN, downs),
                       repeat(KEY_RIGHT, rights),
                       repeat(KEY_LEFT, lefts),
                       repeat(KEY_UP, downs),
                       {KEY_ENTER}}),
                 Outcome::new_game);
        ASSERT_EQ(seen.size(), static_cast<size_t>(2 * downs + rights + lefts + 1));
        std::vector<int32_t> shown;
        for (const Seen &look : seen) {
            shown.push_back(look.*s.shown);
        }
        // As each key is read: the first value until the first right arrow,
        // then one more per right arrow up to the highest, which the last one
        // leaves as it is; one less per left arrow down to the lowest, which
        // the last one leaves too.
        std::vector<int32_t> expected(static_cast<size_t>(downs + 1), s.first);
        for (int32_t v = s.first + 1; v <= s.highest; ++v) {
            expected.push_back(v);
        }
        expected.push_back(s.highest);
        for (int32_t v = s.highest - 1; v >= s.lowest; --v) {
            expected.push_back(v);
        }
        expected.insert(expected.end(), static_cast<size_t>(downs + 1), s.lowest);
        EXPECT_EQ(shown, expected);
    }
}

// The speed is the one setting that outlives a visit: the top-level loop
// resets level and lives before the next one.
TEST(TitleMenu, SpeedOutlivesTheVisitButLevelAndLivesDoNot)
{
    set_up_save(SaveFile::none);
    arrive_at_menu();
    PALETTE picture;
    expect_backdrop(picture);
    EXPECT_EQ(run_menu(join({repeat(KEY_DOWN, 2),
                             repeat(KEY_RIGHT, 5),
                             {KEY_DOWN},
                             repeat(KEY_RIGHT, 2),
                             {KEY_DOWN, KEY_LEFT},
                             repeat(KEY_UP, 3),
                             {KEY_ENTER}}),
                       Outcome::high_scores),
              1);
    EXPECT_EQ(game.frame_delay_ms, 12);
    EXPECT_EQ(game.level, 3);
    EXPECT_EQ(game.lives, 2);

    // The top-level loop's resets, which leave the speed alone.
    reset_for_title_menu();
    EXPECT_EQ(run_menu({KEY_ENTER}, Outcome::new_game), 0);
    EXPECT_EQ(game.frame_delay_ms, 12);
    EXPECT_EQ(game.level, 1);
    EXPECT_EQ(game.lives, 3);
}

// The save is spoilt while the menu is up: choosing it must not resume a
// damaged game but bring the menu back without the entry.
TEST(TitleMenu, ASaveSpoiltAfterTheCheckIsNotResumed)
{
    set_up_save(SaveFile::whole);
    arrive_at_menu();
    PALETTE picture;
    expect_backdrop(picture);
    damage_save_at = 1;
    EXPECT_EQ(run_menu({KEY_DOWN, KEY_ENTER, KEY_DOWN, KEY_ENTER}, Outcome::high_scores), 1);
    damage_save_at = 0;
    expect_menus({1, 2, 1, 3}, 2, picture);
    EXPECT_EQ(game.resume_pending, FLAG_FALSE);
    EXPECT_EQ(game.quit_to_menu, FLAG_TRUE);
    EXPECT_EQ(game.level, 1);
    EXPECT_EQ(game.lives, 3);
    EXPECT_EQ(game.score, 0);
}

enum class TitlePicture { missing, not_a_picture, too_small };

void set_up_title(TitlePicture title)
{
    std::remove("title.bmp");
    if (title == TitlePicture::not_a_picture) {
        write_file("title.bmp", "BM" + std::string(2000, '\x7f'));
    } else if (title == TitlePicture::too_small) {
        BITMAP *small = create_bitmap(64, 64);
        clear_to_color(small, 200);
        save_bmp("title.bmp", small, game.game_palette);
        destroy_bitmap(small);
    }
}

TEST(TitleMenu, WorksOnBlackWithoutAUsableTitlePicture)
{
    ASSERT_EQ(std::rename("title.bmp", "title.bmp.kept"), 0);
    const std::pair<const char *, TitlePicture> cases[] = {
        {"missing", TitlePicture::missing},
        {"not a picture", TitlePicture::not_a_picture},
        {"64x64", TitlePicture::too_small},
    };
    for (const auto &[name, title] : cases) {
        SCOPED_TRACE(name);
        set_up_title(title);
        set_up_save(SaveFile::none);
        arrive_at_menu();
        PALETTE unused;
        expect_backdrop(unused);
        const std::vector<int> keys = {KEY_DOWN, KEY_DOWN, KEY_RIGHT, KEY_UP, KEY_UP, KEY_ENTER};
        EXPECT_EQ(run_menu(keys, Outcome::new_game), 0);
        expect_menus({1, 3, 4, 4, 3, 1}, 0, nullptr);
        EXPECT_EQ(game.frame_delay_ms, 8);
        EXPECT_EQ(game.lives, 3);
    }
    std::remove("title.bmp");
    ASSERT_EQ(std::rename("title.bmp.kept", "title.bmp"), 0);
}

// The pad in the menu: its pushes work it as the keys they stand for.
class TitleMenuPad : public testing::Test
{
  protected:
    void TearDown() override
    {
        clear_key_probes();
        clear_key_script();
    }

    // A fresh visit without a saved game, the pad at rest.
    void arrive()
    {
        set_up_save(SaveFile::none);
        arrive_at_menu();
        expect_backdrop(picture);
        connect_scripted_pad();
        seen.clear();
    }

    // Pushes the input while the menu waits, looking at the menu as it goes down.
    static void push_on_menu(PadInput input)
    {
        press_pad(input, 0, record_menu);
        release_pad(input);
    }

    // Pushes each in turn; the last is held as the menu leaves.
    static void push_on_menu(const std::vector<PadInput> &inputs)
    {
        for (size_t k = 0; k + 1 < inputs.size(); ++k) {
            push_on_menu(inputs[k]);
        }
        press_pad(inputs.back(), 0, record_menu);
    }

    // Runs the menu on the pad steps scripted so far, the last input held as
    // it leaves. The key that ended the screen before is still in the buffer;
    // a key for the table, should the menu lead there, follows. Returns how
    // many keys were left unread (the next visit clears them).
    int run()
    {
        type_key_now(KEY_ENTER, 13);
        press_key_after_polls(KEY_SPACE, ' ', 2);
        show_title_menu();
        return keys_left();
    }

    void expect_outcome(Outcome outcome, int32_t lives)
    {
        EXPECT_EQ(game.lives, lives) << "lives";
        EXPECT_EQ(game.frame_delay_ms, 7) << "frame_delay_ms";
        EXPECT_EQ(game.level, 1) << "level";
        EXPECT_EQ(game.resume_pending, FLAG_FALSE) << "resume_pending";
        EXPECT_EQ(game.quit_to_menu, outcome == Outcome::high_scores ? FLAG_TRUE : FLAG_FALSE)
            << "the table was chosen";
        // The table takes its key and leaves it waiting; a new game never looks.
        EXPECT_EQ(keys_waiting(), outcome == Outcome::high_scores ? 1 : 0) << "the table's key";
    }

    ScriptedPad pad;
    PALETTE picture;
};

TEST_F(TitleMenuPad, PushesWorkTheMenuAsTheKeysDo)
{
    using P = PadInput;
    struct Case {
        const char *name;
        std::vector<PadInput> pushes; // the last one is held as the menu leaves
        std::vector<int> highlights;  // the highlighted entry as each goes down
        Outcome outcome;
        int32_t lives; // after the menu: the ships in reserve
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"the stick steps one entry a push, over the unavailable entry",
         {P::stick_down, P::stick_down, P::stick_up, P::stick_up, P::button_0},
         {1, 3, 4, 3, 1}, Outcome::new_game, 3},
        {"the d-pad steps as the stick does",
         {P::dpad_down, P::stick_up, P::button_0}, {1, 3, 1}, Outcome::new_game, 3},
        {"a stick resting inside its dead zone steps nothing",
         {P::stick_down_in_dead_zone, P::button_0}, {1, 1}, Outcome::new_game, 3},
        {"right and left change the ships to start with",
         {P::stick_down, P::stick_down, P::stick_down, P::stick_down, P::stick_right,
          P::stick_right, P::stick_right, P::stick_left, P::stick_up, P::stick_up, P::stick_up,
          P::stick_up, P::button_0},
         {1, 3, 4, 5, 6, 6, 6, 6, 6, 5, 4, 3, 1}, Outcome::new_game, 5},
        {"the first button chooses the high scores", {P::stick_down, P::button_0}, {1, 3},
         Outcome::high_scores, 3},
        {"Start chooses a new game", {P::start}, {1}, Outcome::new_game, 3},
        {"Start chooses the high scores", {P::stick_down, P::start}, {1, 3},
         Outcome::high_scores, 3},
        {"Back and another button choose and change nothing",
         {P::back, P::other_button, P::stick_down, P::back, P::other_button, P::stick_down,
          P::stick_down, P::stick_down, P::back, P::other_button, P::stick_up, P::stick_up,
          P::stick_up, P::stick_up, P::button_0},
         {1, 1, 1, 3, 3, 3, 4, 5, 6, 6, 6, 5, 4, 3, 1}, Outcome::new_game, 3},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        arrive();
        push_on_menu(c.pushes);
        EXPECT_EQ(run(), 1) << "keys and pad steps left unread";
        expect_menus(c.highlights, 0, picture);
        expect_outcome(c.outcome, c.lives);
    }
}

// A button still held from the screen before, or a direction, must be let go
// and pushed again: the first button held on would otherwise start a game the
// moment the menu shows.
TEST_F(TitleMenuPad, AnInputHeldAsTheMenuAppearsCountsOnlyOncePushedAgain)
{
    using P = PadInput;
    struct Case {
        const char *name;
        PadInput held;
        std::vector<PadInput> pushes; // once it is let go
        std::vector<int> highlights;
    };
    const Case cases[] = {
        {"the first button", P::button_0, {P::button_0}, {1}},
        {"Start", P::start, {P::start}, {1}},
        {"the stick down", P::stick_down, {P::stick_down, P::stick_up, P::button_0}, {1, 3, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        arrive();
        set_pad_input(joy[0], c.held, true);
        hold_past_repeat_delay();
        release_pad(c.held);
        push_on_menu(c.pushes);
        EXPECT_EQ(run(), 1) << "keys and pad steps left unread";
        expect_menus(c.highlights, 0, picture);
        expect_outcome(Outcome::new_game, 3);
    }
}

// A button pushes once per press: held on while the highlight moves onto
// "Start New Game" and beyond the repeat delay, it must not choose the entry.
TEST_F(TitleMenuPad, AButtonHeldOnChoosesNothingUntilPushedAgain)
{
    using P = PadInput;
    arrive();
    for (int k = 0; k < 4; ++k) {
        push_on_menu(P::stick_down);
    }
    press_pad(P::button_0, 0, record_menu); // on the ships to start with: no choice
    for (int k = 0; k < 4; ++k) {
        push_on_menu(P::stick_up);
    }
    hold_past_repeat_delay();
    release_pad(P::button_0);
    press_pad(P::button_0, 0, record_menu);
    EXPECT_EQ(run(), 1) << "keys and pad steps left unread";
    expect_menus({1, 3, 4, 5, 6, 6, 5, 4, 3, 1}, 0, picture);
    expect_outcome(Outcome::new_game, 3);
}

} // namespace

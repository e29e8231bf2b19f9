// "game.sav" and "dump.scr" as real files in the test's run folder: the exact
// byte layout, the round trip, damaged files refused, failed saves that keep
// the previous one, a lost picture, and emptying both files.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/game_state.h"
#include "app/play_limits.h"
#include "app/saved_game.h"
#include "app/saved_game_check.h"
#include "app/sprites.h"
#include "play/continue_game.h"
#include "play/level.h"
#include "play/score_panel.h"
#include "play/starfield.h"
#include "tests/support/test_support.h"

namespace
{

void put_le32(std::string &bytes, size_t at, int32_t value)
{
    // Going through the unsigned type makes the shifts well defined for negative values: -2 is
    // stored as fe ff ff ff. The caller must leave four bytes from at onwards, for the string is
    // not grown.
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((bits >> (8 * i)) & 0xff);
    }
}

// What "game.sav" must hold for the present state, put together from the
// file's own layout: twelve integers, enemies at 48 + 32n, player shots at
// 3248 + 24n, enemy shots at 3488 + 24n.
std::string expected_save_bytes()
{
    // 48 + 32 * 100 + 24 * 10 + 24 * 100 = 5888 bytes: the integers, the enemies, the player's
    // shots and the enemies' shots.
    std::string bytes(5888, '\0');
    // The position in this list fixes the offset, four bytes apiece: level at 0, score at 16,
    // march_period at 44. The damage table further down relies on the same offsets.
    const int32_t integers[] = {
        game.level,           game.lives,           game.columns,   game.rows,
        game.score,           game.player_x,        game.player_y,  game.player_frame,
        game.shots_in_flight, game.march_direction, game.fire_odds, game.march_period,
    };
    for (size_t i = 0; i < 12; ++i) {
        put_le32(bytes, 4 * i, integers[i]);
    }
    for (size_t n = 0; n < 100; ++n) {
        const Enemy &e = game.enemies[n];
        const int32_t fields[] = {e.x, e.y, e.w, e.h, e.sprite_base, e.frame, e.cooldown, e.alive};
        // The last enemy starts at 48 + 32 * 99 = 3216 and its eighth field ends at 3247, just
        // before the player's shots.
        for (size_t f = 0; f < 8; ++f) {
            put_le32(bytes, 48 + 32 * n + 4 * f, fields[f]);
        }
    }
    auto put_shots = [&bytes](size_t at, const Shot *shots, size_t count) {
        for (size_t n = 0; n < count; ++n) {
            const Shot &s = shots[n];
            const int32_t fields[] = {s.x, s.y, s.length, s.colour, s.colour_rising, s.active};
            for (size_t f = 0; f < 6; ++f) {
                put_le32(bytes, at + 24 * n + 4 * f, fields[f]);
            }
        }
    };
    put_shots(3248, game.player_shots.data(), 10);
    put_shots(3488, game.enemy_shots.data(), 100);
    return bytes;
}

// Names the field at a byte offset of "game.sav", for failure messages.
std::string field_at(size_t offset)
{
    // These three lists must keep the field order of expected_save_bytes, or a failure would be
    // reported under the wrong name.
    const char *integers[] = {"level",           "lives",           "columns",   "rows",
                              "score",           "player_x",        "player_y",  "player_frame",
                              "shots_in_flight", "march_direction", "fire_odds", "march_period"};
    const char *enemy[] = {"x", "y", "w", "h", "sprite_base", "frame", "cooldown", "alive"};
    const char *shot[] = {"x", "y", "length", "colour", "colour_rising", "active"};
    if (offset < 48) {
        return integers[offset / 4];
    }
    if (offset < 3248) {
        // Offset 133, for example, lies 85 bytes into the enemies: 85 / 32 = 2 and 85 % 32 / 4 =
        // 5, which gives enemies[2].frame.
        size_t n = (offset - 48) / 32;
        return "enemies[" + std::to_string(n) + "]." + enemy[(offset - 48) % 32 / 4];
    }
    if (offset < 3488) {
        return "player_shots[" + std::to_string((offset - 3248) / 24) + "]." +
               shot[(offset - 3248) % 24 / 4];
    }
    // Whatever is left counts as an enemy shot; there is no upper bound here, so the caller must
    // stay below 5888.
    return "enemy_shots[" + std::to_string((offset - 3488) / 24) + "]." +
           shot[(offset - 3488) % 24 / 4];
}

// Empty when equal, otherwise the first field that differs.
std::string first_difference(const std::string &expected, const std::string &actual)
{
    // The lengths come first, because the loop reads both strings by the index of the expected
    // one.
    if (expected.size() != actual.size()) {
        return "length " + std::to_string(actual.size()) + ", expected " +
               std::to_string(expected.size());
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] != actual[i]) {
            return field_at(i) + " (byte " + std::to_string(i) + ")";
        }
    }
    return "";
}

void paint_back_buffer(int seed)
{
    for (int y = 0; y < game.screen_h; ++y) {
        for (int x = 0; x < game.screen_w; ++x) {
            // Two seeds less than 256 apart give pictures that differ in every pixel, so a picture
            // from the wrong moment cannot pass for the right one.
            putpixel(game.back_buffer, x, y, (x + 3 * y + seed) % 256);
        }
    }
}

std::string pixels_of(BITMAP *bitmap)
{
    std::string pixels;
    for (int y = 0; y < bitmap->h; ++y) {
        for (int x = 0; x < bitmap->w; ++x) {
            // Keeps the low byte of each pixel, which is the whole value in an 8-bit bitmap.
            // Deeper bitmaps would lose colour here, so back_buffer_is_whole is asked separately
            // about the depth.
            pixels.push_back(static_cast<char>(getpixel(bitmap, x, y)));
        }
    }
    return pixels;
}

bool back_buffer_is_whole()
{
    BITMAP *b = game.back_buffer;
    // The null test must stand first, since the rest reads through the pointer.
    return b != nullptr && b->w == 320 && b->h == 240 && bitmap_color_depth(b) == 8;
}

// Level 3 in progress, with every saved entry holding its own value: the
// formation's 16 members valid, entry 0 and the unused entries holding junk,
// and a few extreme values to catch a wrong byte order or sign.
void set_up_game_in_progress()
{
    reset_play_state();
    game.level = 3;
    game.lives = 2;
    game.columns = 4;
    game.rows = 4;
    game.score = 1234560;
    game.player_x = 101;
    game.player_y = 215;
    game.player_frame = 1;
    game.shots_in_flight = 1;
    game.march_direction = 2;
    game.fire_odds = 35;
    game.march_period = 400;
    for (int n = 0; n < 100; ++n) {
        // Entries beyond the 16 members get the same kind of values as the members. The damage
        // table needs that: with "columns 9" the formation grows to 9 x 4 = 36, and the file must
        // still be accepted. The factor 2 picks the first of each kind's two sprite slots.
        game.enemies[n] = Enemy{3 * n - 50,
                                200 - n,
                                20 + n % 5,
                                15 + n % 3,
                                SPR_ALIEN_FIRST + 2 * (n % ALIEN_KINDS),
                                n % 2,
                                n % 10,
                                n % 3 == 0 ? 0 : -1};
    }
    // Eight different values, so a swapped or skipped field in entry 0 shows.
    game.enemies[0] = Enemy{-1, -2, -3, -4, -5, -6, -7, -8};
    // The extremes here and in the shots below sit in entries that the validity check passes over:
    // enemy 99, player shot 9 and enemy shots 0 and 99. In a member of the formation they would
    // get the file refused.
    game.enemies[99] = Enemy{INT_MIN, INT_MAX, 0, 0, 99999, 7, -1, 12345};
    for (int n = 0; n < 10; ++n) {
        game.player_shots[n] = Shot{1000 + n, 190 - n, 8, 39 + n, n % 2 == 0 ? -1 : 0, -1};
    }
    game.player_shots[9].colour = -123456789;
    for (int n = 0; n < 100; ++n) {
        game.enemy_shots[n] =
            Shot{2000 + n, 3000 - n, 8, 55 + n % 9, n % 2 == 0 ? -1 : 0, n % 4 == 0 ? -1 : 0};
    }
    game.enemy_shots[0].x = INT_MIN;
    game.enemy_shots[99].y = INT_MAX;
    paint_back_buffer(0);
}

// Fields the file does not hold: the ship's size, the frame counter and the
// stars as another run's last level may have left them, which a load sets as
// a level's start does; the others, values a load must leave alone.
void mark_unsaved_fields()
{
    game.player_w = 0;
    game.player_h = 1;
    game.frame_counter = 4242;
    game.fire_sound_toggle = -1;
    game.formation_drop = -1;
    game.fire_latch = -1;
    game.escape_latch = -1;
    game.frame_delay_ms = 12;
    game.stars[5] = Star{17.0f, 30.0f, 21};
}

void expect_unsaved_fields_marked()
{
    EXPECT_EQ(game.fire_sound_toggle, -1);
    EXPECT_EQ(game.formation_drop, -1);
    EXPECT_EQ(game.fire_latch, -1);
    EXPECT_EQ(game.escape_latch, -1);
    EXPECT_EQ(game.frame_delay_ms, 12);
}

// The fields a level's start sets and a save does not hold, after a load
// made with the random seed `seed`.
void expect_fields_set_as_at_a_level_start(unsigned seed)
{
    EXPECT_EQ(game.player_w, SHIP_W);
    EXPECT_EQ(game.player_h, SHIP_H);
    EXPECT_EQ(game.frame_counter, 1u);
    const auto loaded = game.stars;
    std::srand(seed);
    init_starfield();
    for (int n = 1; n <= STAR_COUNT; ++n) {
        EXPECT_EQ(loaded[n].x, game.stars[n].x) << "star " << n;
        EXPECT_EQ(loaded[n].y, game.stars[n].y) << "star " << n;
        EXPECT_EQ(loaded[n].colour, game.stars[n].colour) << "star " << n;
    }
}

// Everything a refused load must leave as it was.
std::string state_fingerprint()
{
    // The address of the back buffer is part of the text, so a refused load that put an identical
    // bitmap in its place would show as well.
    return expected_save_bytes() + std::to_string(game.level_over) + "/" +
           std::to_string(game.resume_pending) + "/" +
           std::to_string(reinterpret_cast<uintptr_t>(game.back_buffer)) + "/" +
           pixels_of(game.back_buffer);
}

class SavedGame : public testing::Test
{
  protected:
    void SetUp() override
    {
        clear_saved_game();
        set_up_game_in_progress();
    }
    void TearDown() override
    {
        clear_saved_game();
    }
};

} // namespace

TEST_F(SavedGame, WritesEveryFieldAtItsOffsetAndThePictureAsAn8BitBmp)
{
    save_game();
    const std::string written = read_file("game.sav");
    const std::string expected = expected_save_bytes();
    EXPECT_EQ(first_difference(expected, written), "");
    // A few offsets read back by hand, in case both sides agree on a mistake.
    ASSERT_EQ(written.size(), 5888u);
    EXPECT_EQ(std::string(written, 16, 4), std::string("\x80\xd6\x12\x00", 4)) << "score";
    EXPECT_EQ(std::string(written, 48 + 32 * 99, 4), std::string("\x00\x00\x00\x80", 4))
        << "enemies[99].x";
    EXPECT_EQ(std::string(written, 3488, 4), std::string("\x00\x00\x00\x80", 4))
        << "enemy_shots[0].x";

    const std::string picture = read_file("dump.scr");
    ASSERT_GE(picture.size(), 54u);
    EXPECT_EQ(picture.substr(0, 2), "BM");
    EXPECT_EQ(std::string(picture, 18, 4), std::string("\x40\x01\x00\x00", 4)) << "width";
    EXPECT_EQ(std::string(picture, 22, 4), std::string("\xf0\x00\x00\x00", 4)) << "height";
    EXPECT_EQ(picture[28], 8) << "bits per pixel";
    BITMAP *loaded = load_bmp("dump.scr", nullptr);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(pixels_of(loaded), pixels_of(game.back_buffer));
    destroy_bitmap(loaded);

    EXPECT_TRUE(temporaries_of("game.sav", ".tmp").empty());
    EXPECT_TRUE(temporaries_of("dump.scr", ".tmp").empty());
}

TEST_F(SavedGame, LoadingRestoresEveryEntryAndThePictureAndSavesBackTheSameBytes)
{
    save_game();
    const std::string saved = read_file("game.sav");
    const std::string picture = read_file("dump.scr");
    const std::string saved_pixels = pixels_of(game.back_buffer);
    ASSERT_TRUE(saved_game_available());

    reset_play_state(); // every saved field 0, the back buffer cleared
    paint_back_buffer(77);
    mark_unsaved_fields();
    game.level_over = -1;
    std::srand(31);
    ASSERT_TRUE(load_saved_game());

    EXPECT_EQ(first_difference(saved, expected_save_bytes()), "");
    EXPECT_EQ(game.enemies[0].sprite_base, -5) << "entry 0 comes back too";
    EXPECT_EQ(game.enemy_shots[99].y, INT_MAX);
    expect_unsaved_fields_marked();
    expect_fields_set_as_at_a_level_start(31);
    EXPECT_EQ(game.level_over, 0);
    EXPECT_EQ(game.resume_pending, -1);
    ASSERT_TRUE(back_buffer_is_whole());
    EXPECT_TRUE(pixels_of(game.back_buffer) == saved_pixels) << "the saved picture";

    // Loading empties neither file, and saving again writes the same bytes.
    EXPECT_EQ(read_file("game.sav"), saved);
    EXPECT_EQ(read_file("dump.scr"), picture);
    save_game();
    EXPECT_EQ(first_difference(saved, read_file("game.sav")), "");
    EXPECT_TRUE(read_file("dump.scr") == picture);
}

TEST_F(SavedGame, RefusesDamagedFilesAndLeavesTheGameUntouched)
{
    struct Damage {
        const char *name;
        size_t length;
        int offset; // of the 32-bit value to change; -1 for none
        int32_t value;
        bool accepted;
    };
    const int member1 = 48 + 32;
    const int member16 = 48 + 32 * 16; // the last member of the 4 x 4 formation
    const int member17 = 48 + 32 * 17; // outside the formation
    const Damage table[] = {
        {"untouched", 5888, -1, 0, true},
        {"empty", 0, -1, 0, false},
        {"first 4 bytes only", 4, -1, 0, false},
        {"one byte short", 5887, -1, 0, false},
        {"one byte too long", 5889, -1, 0, false},
        {"level 0", 5888, 0, 0, false},
        {"level 11", 5888, 0, 11, false},
        {"level 1", 5888, 0, 1, true},
        {"level 10", 5888, 0, 10, true},
        {"columns 3", 5888, 8, 3, false},
        {"columns 10", 5888, 8, 10, false},
        {"columns most negative", 5888, 8, INT_MIN, false},
        {"columns 9", 5888, 8, 9, true},
        {"rows 0", 5888, 12, 0, false},
        {"rows 7", 5888, 12, 7, false},
        {"rows 6", 5888, 12, 6, true},
        {"march period 9", 5888, 44, 9, false},
        {"march period 0", 5888, 44, 0, false},
        {"march period negative", 5888, 44, -400, false},
        {"march period 10", 5888, 44, 10, true},
        {"fire odds 0", 5888, 40, 0, false},
        {"fire odds -1", 5888, 40, -1, false},
        {"fire odds 1", 5888, 40, 1, true},
        {"shots in flight 2", 5888, 32, 2, false},
        {"shots in flight -1", 5888, 32, -1, false},
        {"shots in flight 0", 5888, 32, 0, true},
        {"march direction 0", 5888, 36, 0, false},
        {"march direction 3", 5888, 36, 3, false},
        {"march direction 1", 5888, 36, 1, true},
        {"player frame 2", 5888, 28, 2, false},
        {"player frame -1", 5888, 28, -1, false},
        {"player frame 0", 5888, 28, 0, true},
        {"score negative", 5888, 16, -1, false},
        {"score 0", 5888, 16, 0, true},
        {"score 2 000 000 000", 5888, 16, 2000000000, true},
        {"score past what a game can reach", 5888, 16, INT_MAX - 50, false},
        {"lives 7, more than the menu gives", 5888, 4, 7, false},
        {"lives most positive", 5888, 4, INT_MAX, false},
        {"lives 6", 5888, 4, 6, true},
        {"lives 0, the last ship in play", 5888, 4, 0, true},
        {"lives -1, a game already lost", 5888, 4, -1, false},
        {"lives most negative", 5888, 4, INT_MIN, false},
        {"member 1 sprite below the aliens", 5888, member1 + 16, SPR_ALIEN_FIRST - 1, false},
        // Found by the fuzzer: the slot's distance from the first alien overflowed.
        {"member 1 sprite the lowest integer", 5888, member1 + 16, INT32_MIN, false},
        {"member 1 sprite is a frame-1 slot", 5888, member1 + 16, SPR_ALIEN_FIRST + 1, false},
        {"member 16 sprite past the aliens", 5888, member16 + 16, SPR_LAST + 1, false},
        {"member 16 sprite of the last kind", 5888, member16 + 16, SPR_LAST - 1, true},
        {"member 16 frame 2", 5888, member16 + 20, 2, false},
        {"member 16 frame -1", 5888, member16 + 20, -1, false},
        {"member 16 y near the most negative int", 5888, member16 + 4, INT_MIN + 53, false},
        {"member 16 x far off the screen", 5888, member16, 10001, false},
        {"member 16 x at the edge of what is allowed", 5888, member16, -10000, true},
        {"member 16 width negative", 5888, member16 + 8, -1, false},
        {"member 1 height huge", 5888, member1 + 12, INT_MAX, false},
        {"player x far off the screen", 5888, 20, -10001, false},
        {"player x -7, whose ship frame would be -1", 5888, 20, -7, false},
        {"player x 19, left of the ship's range", 5888, 20, 19, false},
        {"player x 20, the left end of its range", 5888, 20, 20, true},
        {"player x 277, the right end of its range", 5888, 20, 277, true},
        {"player x 278, right of the ship's range", 5888, 20, 278, false},
        {"player y near the most positive int", 5888, 24, INT_MAX - 10, false},
        {"player shot 1 y far off", 5888, 3248 + 24 + 4, INT_MIN, false},
        {"player shot 1 length negative", 5888, 3248 + 24 + 8, -8, false},
        {"player shot 2 junk, never used", 5888, 3248 + 48, INT_MIN, true},
        {"enemy shot 1 length huge", 5888, 3488 + 24 + 8, INT_MAX, false},
        {"enemy shot 80 x far off", 5888, 3488 + 24 * 80, INT_MAX, false},
        {"enemy shot 81 x junk, never used", 5888, 3488 + 24 * 81, INT_MAX, true},
        {"member 17 sprite junk, outside the formation", 5888, member17 + 16, 9999, true},
        {"entry 0 frame junk", 5888, 48 + 20, 9999, true},
    };

    save_game();
    const std::string good = read_file("game.sav");
    ASSERT_EQ(good.size(), 5888u);
    for (const Damage &d : table) {
        SCOPED_TRACE(d.name);
        std::string bytes = good;
        bytes.resize(d.length, '\0');
        if (d.offset >= 0) {
            put_le32(bytes, d.offset, d.value);
        }
        write_file("game.sav", bytes);

        // The check must be safe on a buffer of exactly the file's length.
        std::vector<uint8_t> exact(bytes.begin(), bytes.end());
        EXPECT_EQ(saved_game_bytes_valid(exact.data(), exact.size()), d.accepted);
        EXPECT_EQ(saved_game_available(), d.accepted);

        set_up_game_in_progress();
        game.level = 7; // differs from the file, so a load shows
        game.level_over = -1;
        game.resume_pending = 0;
        const std::string before = state_fingerprint();
        EXPECT_EQ(load_saved_game(), d.accepted);
        if (d.accepted) {
            EXPECT_EQ(first_difference(bytes, expected_save_bytes()), "");
            EXPECT_EQ(game.resume_pending, -1);
        } else {
            EXPECT_TRUE(state_fingerprint() == before) << "the state changed";
        }
    }
    EXPECT_FALSE(saved_game_bytes_valid(nullptr, 0));
    EXPECT_FALSE(saved_game_bytes_valid(nullptr, 5888));
}

TEST_F(SavedGame, AFailedOrInterruptedSaveKeepsThePreviousOne)
{
    // Root ignores permission bits, so the writes are stopped by other means:
    // an open-file limit that lets no temporary be made, or a child process whose
    // files may not grow past 4 KB, as on a full disk. Without its signal
    // ignored the limit kills the child half-way through, as a crash would.
    auto save_in_child = [](bool killed) {
        pid_t child = fork();
        if (child == 0) {
            std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
            rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            rlimit small{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &small);
            _exit(save_game() == EFBIG ? 0 : 3);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (killed) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
    };
    struct Failure {
        const char *name;
        std::function<void()> failing_save;
        bool crashed; // leaves its half-written temporary file behind
    };
    const Failure table[] = {
        {"no temporary can be made",
         [] {
             OpenFileLimit none(0);
             EXPECT_EQ(save_game(), EMFILE);
         },
         false},
        {"the game's temporary cannot be made after the picture's",
         [] {
             OpenFileLimit one(1);
             EXPECT_EQ(save_game(), EMFILE);
         },
         false},
        {"the disk fills up half-way through the picture", [&] { save_in_child(false); }, false},
        {"the game dies half-way through the picture", [&] { save_in_child(true); }, true},
    };
    for (const Failure &f : table) {
        SCOPED_TRACE(f.name);
        set_up_game_in_progress();
        save_game();
        const std::string old_game = read_file("game.sav");
        const std::string old_picture = read_file("dump.scr");
        ASSERT_EQ(old_game.size(), 5888u);

        game.score = 999;
        game.enemies[1].alive = 0;
        paint_back_buffer(50);
        f.failing_save();
        EXPECT_TRUE(read_file("game.sav") == old_game) << "game.sav changed";
        EXPECT_TRUE(read_file("dump.scr") == old_picture) << "dump.scr changed";
        EXPECT_TRUE(saved_game_available());
        if (!f.crashed) {
            EXPECT_TRUE(temporaries_of("game.sav", ".tmp").empty());
            EXPECT_TRUE(temporaries_of("dump.scr", ".tmp").empty());
        } else {
            for (const char *name : {"game.sav", "dump.scr"}) {
                for (const std::string &left : temporaries_of(name, ".tmp")) {
                    std::remove(left.c_str());
                }
            }
        }

        // With the cause gone the same save goes through.
        save_game();
        EXPECT_EQ(first_difference(expected_save_bytes(), read_file("game.sav")), "");
        EXPECT_FALSE(read_file("dump.scr") == old_picture);
        BITMAP *picture = load_bmp("dump.scr", nullptr);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(pixels_of(picture) == pixels_of(game.back_buffer));
        destroy_bitmap(picture);
    }
}

// A save whose files cannot be put in place (here the game's file is a
// folder, which is not written over) leaves no temporary behind.
TEST_F(SavedGame, ASaveThatCannotBePutInPlaceLeavesNoTemporary)
{
    set_up_game_in_progress();
    // A folder in the place of either file; the save then neither leaves a
    // descriptor open nor closes one of the game's own (standard input,
    // which a test runner may have left closed).
    if (fcntl(0, F_GETFD) < 0) {
        ASSERT_EQ(open("/dev/null", O_RDONLY), 0);
    }
    for (const char *folder : {"game.sav", "dump.scr"}) {
        std::remove(folder);
        ASSERT_EQ(mkdir(folder, 0755), 0);
        const size_t open_before = open_descriptors();
        EXPECT_NE(save_game(), 0) << folder;
        EXPECT_EQ(open_descriptors(), open_before) << folder;
        EXPECT_TRUE(temporaries_of("game.sav", ".tmp").empty()) << folder;
        EXPECT_TRUE(temporaries_of("dump.scr", ".tmp").empty()) << folder;
        rmdir(folder);
    }
}

// Start-up sweeps the temporaries a crashed save left a day or more ago, of
// both files; a younger one may be another copy's save in progress.
TEST_F(SavedGame, StaleTemporariesOfASaveAreSweptAtStartUp)
{
    namespace fs = std::filesystem;
    const auto days_old = [](const char *name, int hours) {
        write_file(name, "left behind");
        fs::last_write_time(name, fs::file_time_type::clock::now() - std::chrono::hours(hours));
    };
    days_old("game.sav.tmp.Crash1", 48);
    days_old("dump.scr.tmp.Crash2", 48);
    days_old("game.sav.tmp.Young3", 1);
    remove_stale_saved_game_temporaries();
    EXPECT_FALSE(file_exists("game.sav.tmp.Crash1"));
    EXPECT_FALSE(file_exists("dump.scr.tmp.Crash2"));
    EXPECT_TRUE(file_exists("game.sav.tmp.Young3"));
    std::remove("game.sav.tmp.Young3");
}

// Another copy of the game saving in the same folder writes its own
// temporaries, which a save here neither takes nor removes, however old.
TEST_F(SavedGame, ASaveLeavesTheTemporariesOfOtherSavesAlone)
{
    const std::vector<std::string> others = {"game.sav.tmp.Others", "dump.scr.tmp.Others",
                                             "game.sav.tmp", "dump.scr.tmp"};
    for (const std::string &name : others) {
        write_file(name, "another save's");
    }
    EXPECT_EQ(save_game(), 0);
    EXPECT_EQ(first_difference(expected_save_bytes(), read_file("game.sav")), "");
    for (const std::string &name : others) {
        EXPECT_EQ(read_file(name), "another save's") << name;
        std::remove(name.c_str());
    }
}

TEST_F(SavedGame, WithoutItsPictureTheGameComesBackOnTheLevelsFixedPicture)
{
    auto write_bmp = [](int depth, int w, int h) {
        BITMAP *b = create_bitmap_ex(depth, w, h);
        // An 8-bit bitmap takes a colour number, a deeper one a colour packed for its depth.
        clear_to_color(b, depth == 8 ? 5 : makecol_depth(depth, 200, 10, 10));
        save_bmp("dump.scr", b, nullptr);
        destroy_bitmap(b);
    };
    struct Case {
        const char *name;
        // Gets the bytes of the picture just saved, so a case can cut them; the cases that write
        // something else ignore them.
        std::function<void(const std::string &good)> damage;
        bool picture_kept;
    };
    // The file that is no picture has the length of a real one, 54 + 1024 + 76800 = 77878 bytes,
    // so a test of the length alone would let it through. The last two are proper BMPs of the
    // wrong size or depth.
    const Case cases[] = {
        {"the picture as saved", [](const std::string &) {}, true},
        {"missing", [](const std::string &) { unlink("dump.scr"); }, false},
        {"empty", [](const std::string &) { write_file("dump.scr", ""); }, false},
        {"cut short",
         [](const std::string &good) { write_file("dump.scr", good.substr(0, 20000)); }, false},
        {"not a picture",
         [](const std::string &) { write_file("dump.scr", std::string(77878, 'x')); }, false},
        {"200 x 100", [&](const std::string &) { write_bmp(8, 200, 100); }, false},
        {"24 bits per pixel", [&](const std::string &) { write_bmp(24, 320, 240); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set_up_game_in_progress();
        save_game();
        const std::string saved_pixels = pixels_of(game.back_buffer);
        c.damage(read_file("dump.scr"));

        // The panel and the bunkers must come from the loaded game, not this one.
        reset_play_state();
        // Level 1 and a picture of another seed stand in the game before the load, so anything
        // left over from them would differ from what level 3 must show.
        game.level = 1;
        paint_back_buffer(9);
        // The load succeeds in all the cases: the picture may be lost, but the game in "game.sav"
        // is still good.
        ASSERT_TRUE(load_saved_game());
        ASSERT_TRUE(back_buffer_is_whole());
        EXPECT_EQ(game.level, 3);
        // Taken before the expected picture is drawn, since that is painted over the same back
        // buffer.
        const std::string shown = pixels_of(game.back_buffer);
        if (c.picture_kept) {
            EXPECT_TRUE(shown == saved_pixels) << "the saved picture";
            continue;
        }
        // Builds the expected picture from the state just loaded, with the game's own drawing
        // calls on a cleared buffer.
        clear_bitmap(game.back_buffer);
        draw_score_panel();
        draw_ground();
        EXPECT_TRUE(shown == pixels_of(game.back_buffer)) << "not the level's fixed picture";
    }
}

TEST_F(SavedGame, ClearingLeavesBothFilesThereAndEmpty)
{
    save_game();
    ASSERT_EQ(read_file("game.sav").size(), 5888u);
    ASSERT_GT(read_file("dump.scr").size(), 0u);
    clear_saved_game();
    EXPECT_TRUE(file_exists("game.sav") && file_exists("dump.scr"));
    EXPECT_EQ(read_file("game.sav").size(), 0u);
    EXPECT_EQ(read_file("dump.scr").size(), 0u);
    // Asked at every visit of the menu: the answer leaves no file open.
    const size_t open_before = open_descriptors();
    EXPECT_FALSE(saved_game_available());
    EXPECT_EQ(open_descriptors(), open_before);
    // Files made anew get the bits the player's umask gives.
    std::remove("game.sav");
    std::remove("dump.scr");
    const mode_t mask = umask(022);
    clear_saved_game();
    for (const char *name : {"game.sav", "dump.scr"}) {
        struct stat status;
        ASSERT_EQ(stat(name, &status), 0) << name;
        EXPECT_EQ(status.st_mode & 07777, 0644u) << name;
    }
    umask(mask);
    const std::string before = state_fingerprint();
    EXPECT_FALSE(load_saved_game());
    EXPECT_TRUE(state_fingerprint() == before);

    // Missing files are created empty; the menu's check creates "game.sav" too.
    unlink("game.sav");
    unlink("dump.scr");
    clear_saved_game();
    EXPECT_TRUE(file_exists("game.sav") && file_exists("dump.scr"));
    unlink("game.sav");
    EXPECT_FALSE(saved_game_available());
    EXPECT_TRUE(file_exists("game.sav"));
    EXPECT_EQ(read_file("game.sav").size(), 0u);
}

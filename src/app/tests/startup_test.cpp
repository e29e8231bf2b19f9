// What start-up leaves behind: the mode, the back buffer, the palette file's
// bytes, the sprite slots and the voices; plus masked drawing, panning and
// effect restarts.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "app/game_state.h"
#include "app/sounds.h"
#include "app/sprites.h"
#include "art_text.h"
#include "tests/support/test_support.h"

namespace
{

// The number is not range-checked. The tests here pass 0 and SPR_LAST + 1 as well as the used
// slots, so the array needs an entry on each side of the used range. The bitmap still belongs to
// the game: callers only look at it.
BITMAP *slot(int number)
{
    return game.sprite_slots[number];
}

// The art the data files were made from, read by the generator's own reader.
const std::map<std::string, Grid> &art()
{
    // Parsed on the first call and kept for the rest of the run, so the tests share one map and
    // references into it stay valid. The paths are joined by the compiler, so QUASMOOR_ART_DIR
    // must be a string literal.
    static const std::map<std::string, Grid> grids =
        read_grid_files({QUASMOOR_ART_DIR "/ground.txt", QUASMOOR_ART_DIR "/aliens.txt",
                         QUASMOOR_ART_DIR "/digits.txt", QUASMOOR_ART_DIR "/ship.txt",
                         QUASMOOR_ART_DIR "/font.txt"});
    return grids;
}

// Where a bitmap differs from a grid of the art, or "".
std::string difference_from_art(BITMAP *bitmap, const std::string &name)
{
    // A name the art lacks makes at() throw, which fails the test instead of comparing with an
    // empty grid.
    const Grid &grid = art().at(name);
    // Sizes come first: the loops below run over the grid's size, and getpixel gives -1 outside a
    // bitmap.
    if (bitmap->w != grid.w || bitmap->h != grid.h) {
        return "is " + std::to_string(bitmap->w) + "x" + std::to_string(bitmap->h) + ", " + name +
               " is " + std::to_string(grid.w) + "x" + std::to_string(grid.h);
    }
    for (int y = 0; y < grid.h; ++y) {
        for (int x = 0; x < grid.w; ++x) {
            // The scan goes row by row and stops at the first mismatch, so the place reported is
            // the topmost one, and the leftmost in that row.
            if (getpixel(bitmap, x, y) != grid.at(x, y)) {
                return "differs from " + name + " at (" + std::to_string(x) + ", " +
                       std::to_string(y) + ")";
            }
        }
    }
    return "";
}

} // namespace

TEST(Startup, LeavesA320x240EightBitBackBufferAndTheFileFont)
{
    EXPECT_EQ(game.screen_w, 320);
    EXPECT_EQ(game.screen_h, 240);
    ASSERT_NE(game.back_buffer, nullptr);
    EXPECT_EQ(game.back_buffer->w, 320);
    EXPECT_EQ(game.back_buffer->h, 240);
    EXPECT_EQ(bitmap_color_depth(game.back_buffer), 8);
    ASSERT_NE(game.main_font, nullptr);
    EXPECT_LE(text_height(game.main_font), 10);
    EXPECT_GT(text_length(game.main_font, "Pause"), 0);
}

TEST(Startup, MainFontIsTheFirstObjectOfTheFontFile)
{
    ASSERT_NE(game.main_font, nullptr);
    // Every printable character is drawn as its glyph in the art, with one
    // column of spacing on the right: not the library's own font.
    BITMAP *drawn = create_bitmap(32, 16);
    for (int code = 32; code <= 126; ++code) {
        // Glyphs are keyed by decimal character code: 'A' is "glyph:65".
        const Grid &glyph = art().at("glyph:" + std::to_string(code));
        const char text[2] = {static_cast<char>(code), 0};
        // Colour 5 is neither the ink (15) nor the text background (0), so a pixel the text
        // drawing never touches is counted as wrong.
        clear_to_color(drawn, 5);
        textout_ex(drawn, game.main_font, text, 0, 0, 15, 0);
        ASSERT_EQ(text_length(game.main_font, text), glyph.w + 1) << "character " << code;
        ASSERT_EQ(text_height(game.main_font), glyph.h) << "character " << code;
        int wrong = 0;
        for (int y = 0; y < glyph.h; ++y) {
            // Runs one column past the glyph to take in the spacing. For a glyph 5 wide, columns 0
            // to 4 are compared with the art and column 5 must be 0. The width test below comes
            // first so that the grid is never asked for that extra column.
            for (int x = 0; x <= glyph.w; ++x) {
                int ink = x < glyph.w && glyph.at(x, y) != 0;
                wrong += getpixel(drawn, x, y) != (ink ? 15 : 0);
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels of character " << code << " unlike its glyph";
    }
    destroy_bitmap(drawn);
}

TEST(Startup, InstallsThePaletteFileExactly)
{
    std::string bytes = read_file("quasmoor.pal");
    // Keeps memcmp from reading past the end of a short file. The 1024 bytes are 256 entries of 4
    // bytes each.
    ASSERT_GE(bytes.size(), 1024u);
    EXPECT_EQ(std::memcmp(bytes.data(), game.game_palette, 1024), 0);
    PALETTE installed;
    // Reads back what the library has in force, so a palette that was loaded but never set would
    // fail here. Only the three colour parts are compared, as the fourth byte of an entry holds no
    // colour.
    get_palette(installed);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(installed[i].r, game.game_palette[i].r) << "entry " << i;
        EXPECT_EQ(installed[i].g, game.game_palette[i].g) << "entry " << i;
        EXPECT_EQ(installed[i].b, game.game_palette[i].b) << "entry " << i;
    }
}

TEST(Startup, EmptiesThePreviousRunsSavedGame)
{
    // The test main ran the real start-up in a copy of the run folder.
    ASSERT_TRUE(file_exists("game.sav"));
    ASSERT_TRUE(file_exists("dump.scr"));
    EXPECT_EQ(read_file("game.sav").size(), 0u);
    EXPECT_EQ(read_file("dump.scr").size(), 0u);
}

TEST(Sprites, EverySlotHoldsAnEightBitBitmapInsideItsBox)
{
    for (const SpriteObject &row : SPRITE_OBJECTS) {
        BITMAP *loaded = slot(row.slot);
        ASSERT_NE(loaded, nullptr) << row.name << ", slot " << row.slot;
        EXPECT_EQ(bitmap_color_depth(loaded), 8) << row.name << ", slot " << row.slot;
        EXPECT_GE(loaded->w, row.min_w) << row.name << ", slot " << row.slot;
        EXPECT_LE(loaded->w, row.max_w) << row.name << ", slot " << row.slot;
        EXPECT_GE(loaded->h, row.min_h) << row.name << ", slot " << row.slot;
        EXPECT_LE(loaded->h, row.max_h) << row.name << ", slot " << row.slot;
    }
    // The entries just outside the used range must stay null.
    EXPECT_EQ(slot(0), nullptr);
    EXPECT_EQ(slot(SPR_LAST + 1), nullptr);
}

TEST(Sprites, EachSlotHoldsThePictureOfItsObjectFromTheArt)
{
    for (const SpriteObject &row : SPRITE_OBJECTS) {
        ASSERT_NE(slot(row.slot), nullptr) << "slot " << row.slot;
        // An empty string means a match. Comparing strings, not a flag, puts the size or the first
        // differing pixel into the failure message.
        EXPECT_EQ(difference_from_art(slot(row.slot), row.name), "")
            << "slot " << row.slot << ", object " << row.object;
    }
}

TEST(Sprites, AlienKindsAreDistinctAndEachMarchFrameDiffers)
{
    // Bitmaps of different sizes count as different at once, which also keeps the loops inside
    // both.
    auto same_pixels = [](BITMAP *a, BITMAP *b) {
        if (a->w != b->w || a->h != b->h) {
            return false;
        }
        for (int y = 0; y < a->h; ++y) {
            for (int x = 0; x < a->w; ++x) {
                if (getpixel(a, x, y) != getpixel(b, x, y)) {
                    return false;
                }
            }
        }
        return true;
    };
    for (int k = 0; k < ALIEN_KINDS; ++k) {
        // Each kind takes two neighbouring slots, one per march frame: kind 2 has SPR_ALIEN_FIRST
        // + 4 and + 5. Kinds are told apart by their first frames alone, each pair once.
        int base = SPR_ALIEN_FIRST + 2 * k;
        EXPECT_FALSE(same_pixels(slot(base), slot(base + 1))) << "kind " << k;
        for (int other = k + 1; other < ALIEN_KINDS; ++other) {
            EXPECT_FALSE(same_pixels(slot(base), slot(SPR_ALIEN_FIRST + 2 * other)))
                << "kinds " << k << " and " << other;
        }
    }
}

TEST(Sprites, DrawingIsMaskedSoColourZeroLeavesTheBackBufferAlone)
{
    // Must not be 0, or a sprite's colour 0 copied by mistake would look the same as background
    // left alone.
    const int background = 7;
    const int x = 40, y = 50;
    for (int s : {int(SPR_SHIP_1), int(SPR_BUNKER), int(SPR_ALIEN_FIRST + 5)}) {
        clear_to_color(game.back_buffer, background);
        draw_sprite_slot(x, y, s);
        int transparent = 0, opaque = 0;
        for (int sy = 0; sy < slot(s)->h; ++sy) {
            for (int sx = 0; sx < slot(s)->w; ++sx) {
                int source = getpixel(slot(s), sx, sy);
                int drawn = getpixel(game.back_buffer, x + sx, y + sy);
                if (source == 0) {
                    ++transparent;
                    ASSERT_EQ(drawn, background) << "slot " << s << " at " << sx << "," << sy;
                } else {
                    ++opaque;
                    ASSERT_EQ(drawn, source) << "slot " << s << " at " << sx << "," << sy;
                }
            }
        }
        // Both cases must really occur for the check to mean anything.
        EXPECT_GT(transparent, 0) << "slot " << s;
        EXPECT_GT(opaque, 0) << "slot " << s;
    }
    // The back buffer is shared with the other tests, so the last sprite is not left on it.
    clear_bitmap(game.back_buffer);
}

TEST(Sounds, PanFollowsTheScreenColumn)
{
    const struct {
        // The pans agree with x * 255 / 320 rounded down: column 160 gives 127.5, so 127, and
        // column 1 gives 0.8, so 0. A factor of 256 would fail at 160, giving 128.
        int x, pan;
    } table[] = {{0, 0}, {1, 0}, {2, 1}, {64, 51}, {160, 127}, {200, 159}, {319, 254}};
    for (const auto &row : table) {
        EXPECT_EQ(pan_for_x(row.x), row.pan) << "x = " << row.x;
    }
}

TEST(Sounds, EveryEffectHasItsOwnVoice)
{
    for (int id = 1; id <= SFX_LAST; ++id) {
        ASSERT_NE(game.samples[id], nullptr) << "effect " << id;
        // The library gives a negative voice number when it could not allocate one.
        EXPECT_GE(game.voices[id], 0) << "effect " << id;
        for (int other = id + 1; other <= SFX_LAST; ++other) {
            EXPECT_NE(game.voices[id], game.voices[other]) << "effects " << id << " and " << other;
        }
    }
    // The aliens' fire sound is loaded twice, as two separate samples.
    EXPECT_NE(game.samples[SFX_BADSHOT], game.samples[SFX_BADSHOT_2]);
    // The line above compares pointers, this one the lengths: two separate samples, equally long.
    EXPECT_EQ(game.samples[SFX_BADSHOT]->len, game.samples[SFX_BADSHOT_2]->len);
}

TEST(Sounds, PlayingAnEffectRestartsItFromItsBeginningWithThePan)
{
    int voice = game.voices[SFX_DEATH];
    play_effect(SFX_DEATH, 30);
    // Let the mixer move the voice on (the null device mixes ahead of real time).
    for (int i = 0; i < 200 && voice_get_position(voice) <= 0; ++i) {
        rest(5);
    }
    ASSERT_GT(voice_get_position(voice), 0) << "the effect never started playing";
    int other = game.voices[SFX_POP];
    // Started between the two plays of the first effect, with a pan of its own, so a restart that
    // disturbed another voice would show in the checks below.
    play_effect(SFX_POP, 200);
    play_effect(SFX_DEATH, 220);
    // The position was above 0 before the second play, so 0 here shows a rewind and not a voice
    // that never ran.
    EXPECT_EQ(voice_get_position(voice), 0);
    EXPECT_EQ(voice_get_pan(voice), 220);
    // A different effect keeps sounding alongside.
    EXPECT_GE(voice_get_position(other), 0);
    EXPECT_EQ(voice_get_pan(other), 200);
    voice_stop(voice);
    voice_stop(other);
}

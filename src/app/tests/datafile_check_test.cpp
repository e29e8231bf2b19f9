// The datafile check before loading: the game's own datafiles, packed or not,
// pass; every truncation and every damaged count or size is refused; and what
// passes really loads in the library with the objects it was built from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/datafile_check.h"
#include "tests/support/test_support.h"

namespace {

std::string be16(uint32_t v)
{
    return {static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string be32(uint32_t v)
{
    return be16(v >> 16) + be16(v & 0xffff);
}

std::string object(const char *type, const std::string &content)
{
    return std::string(type, 4) + be32(content.size()) + be32(content.size()) + content;
}

std::string property(const char *id, const std::string &text)
{
    return "prop" + std::string(id, 4) + be32(text.size()) + text;
}

// The objects listed, as the root of a datafile or as a nested one.
std::string objects(const std::vector<std::string> &list)
{
    std::string all = be32(list.size());
    for (const std::string &one : list) {
        all += one;
    }
    return all;
}

std::string datafile(const std::vector<std::string> &list)
{
    return "slh.ALL." + objects(list);
}

std::string bitmap8(int w, int h, int colour)
{
    return be16(8) + be16(w) + be16(h) + std::string(static_cast<size_t>(w * h), char(colour));
}

// One range of 1-bit glyphs, each w x h with its rows set to `row`.
std::string mono_font(uint32_t first, uint32_t last, int w, int h, uint8_t row)
{
    std::string font = be16(0) + be16(1) + std::string(1, '\1') + be32(first) + be32(last);
    for (uint32_t c = first; c <= last; ++c) {
        font += be16(w) + be16(h) + std::string(static_cast<size_t>((w + 7) / 8 * h), char(row));
    }
    return font;
}

// A valid LZSS stream that holds literals only: a flag byte of eight 1 bits
// before every eight bytes.
std::string literal_lzss(const std::string &plain)
{
    std::string packed;
    for (size_t i = 0; i < plain.size(); i += 8) {
        packed += '\xff' + plain.substr(i, 8);
    }
    return packed;
}

std::string packed_object(const char *type, const std::string &content)
{
    std::string packed = literal_lzss(content);
    return std::string(type, 4) + be32(packed.size()) +
           be32(0x100000000u - content.size()) + packed;
}

bool loadable(const std::string &bytes)
{
    return datafile_bytes_loadable(reinterpret_cast<const uint8_t *>(bytes.data()),
                                   bytes.size());
}

std::string nested(int depth)
{
    std::string inner = objects({object("BMP ", bitmap8(2, 2, 5))});
    for (int n = 0; n < depth; ++n) {
        inner = objects({object("FILE", inner)});
    }
    return "slh.ALL." + inner;
}

const std::string ONE_BITMAP = datafile({object("BMP ", bitmap8(3, 2, 9))});
const std::string ONE_FONT = datafile({object("FONT", mono_font(32, 126, 6, 8, 0x70))});

}  // namespace

TEST(DatafileCheck, TheGamesOwnDatafilesPass)
{
    EXPECT_TRUE(datafile_loadable("font.dat"));
    EXPECT_TRUE(datafile_loadable("sprites.dat"));
    EXPECT_FALSE(datafile_loadable("no-such-file.dat"));
}

TEST(DatafileCheck, PackedCopiesMadeByTheDatToolPass)
{
    // The library's own tool packs each object (-c1) or the whole file (-c2).
    for (const char *level : {"-c1", "-c2"}) {
        for (const char *name : {"font.dat", "sprites.dat"}) {
            std::string copy = std::string("packed") + level + name;
            write_file(copy, read_file(name));
            std::string command = std::string("dat ") + level + " " + copy + " >/dev/null 2>&1";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            ASSERT_NE(read_file(copy), read_file(name)) << command << " changed nothing";
            EXPECT_TRUE(datafile_loadable(copy.c_str())) << copy;
            DATAFILE *data = load_datafile(copy.c_str());
            EXPECT_NE(data, nullptr) << copy;
            if (data != nullptr) {
                unload_datafile(data);
            }
        }
    }
}

TEST(DatafileCheck, WhatPassesLoadsAsBuilt)
{
    struct Case {
        const char *name;
        std::string bytes;
        int type;         // of object 0
        int first_pixel;  // of object 0 when a bitmap
    };
    const Case cases[] = {
        {"one bitmap", ONE_BITMAP, DAT_BITMAP, 9},
        {"named bitmap",
         datafile({property("NAME", "SHIP") + object("BMP ", bitmap8(4, 4, 3))}), DAT_BITMAP, 3},
        {"bitmap packed on its own", datafile({packed_object("BMP ", bitmap8(5, 3, 11))}),
         DAT_BITMAP, 11},
        {"whole file packed", "slh!" + literal_lzss(ONE_BITMAP.substr(4)), DAT_BITMAP, 9},
        {"mono font", ONE_FONT, DAT_FONT, -1},
        {"mono font of two ranges",
         datafile({object("FONT", be16(0) + be16(2) + mono_font(32, 100, 6, 8, 0x70).substr(4) +
                                      mono_font(101, 126, 6, 8, 0x70).substr(4))}),
         DAT_FONT, -1},
        {"nested datafile", nested(2), DAT_FILE, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(loadable(c.bytes));
        write_file("made.dat", c.bytes);
        DATAFILE *data = load_datafile("made.dat");
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data[0].type, c.type);
        if (c.type == DAT_BITMAP) {
            EXPECT_EQ(getpixel(static_cast<BITMAP *>(data[0].dat), 0, 0), c.first_pixel);
        }
        if (c.type == DAT_FONT) {
            EXPECT_EQ(text_length(static_cast<FONT *>(data[0].dat), "Hi"), 12);
        }
        unload_datafile(data);
    }
}

TEST(DatafileCheck, DamagedCountsAndSizesAreRefused)
{
    const std::string pixels = bitmap8(3, 2, 9);
    const std::string font = mono_font(32, 126, 6, 8, 0x70);
    struct Case {
        const char *name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not a datafile", "RIFF" + ONE_BITMAP.substr(4)},
        {"no ALL. mark", "slh.ALX." + ONE_BITMAP.substr(8)},
        // The loader would call a null load function for this type.
        {"object of the end type", datafile({object("\xff\xff\xff\xff", pixels)})},
        {"more objects counted than stored", "slh.ALL." + be32(2) + object("BMP ", pixels)},
        {"negative object count", "slh.ALL." + be32(0xffffffffu) + object("BMP ", pixels)},
        {"property longer than the file",
         datafile({"propNAME" + be32(4000) + "SHIP" + object("BMP ", pixels)})},
        {"sizes that disagree", datafile({"BMP " + be32(12) + be32(11) + pixels})},
        {"bitmap one pixel short", datafile({object("BMP ", pixels.substr(0, 11))})},
        {"bitmap of 12 bits", datafile({object("BMP ", be16(12) + pixels.substr(2))})},
        {"huge bitmap", datafile({object("BMP ", be16(8) + be16(65535) + be16(65535))})},
        {"font without ranges", datafile({object("FONT", be16(0) + be16(0))})},
        {"font of an unknown layout", datafile({object("FONT", be16(7) + std::string(760, 0))})},
        {"font range ending before it starts",
         datafile({object("FONT", be16(0) + be16(1) + "\1" + be32(40) + be32(39))})},
        {"font range of two billion characters",
         datafile({object("FONT", be16(0) + be16(1) + "\1" + be32(0) + be32(0x7fffffff) +
                                      std::string(64, 0))})},
        {"font range flag neither 1 nor 8 bit",
         datafile({object("FONT", be16(0) + be16(1) + "\2" + be32(65) + be32(65) + be16(8) +
                                      be16(8) + std::string(64, 1))})},
        // Drawing these glyphs once crashed the library.
        {"1-bit glyph 32768 pixels wide", datafile({object("FONT", mono_font(65, 65, 32768, 1, 0))})},
        {"1-bit glyph of 32768 rows", datafile({object("FONT", mono_font(65, 65, 1, 32768, 0))})},
        {"1-bit glyph with rows but no width", datafile({object("FONT", mono_font(65, 65, 0, 8, 0))})},
        {"font glyph one byte short", datafile({object("FONT", font.substr(0, font.size() - 1))})},
        // The library would free the 1-bit range's glyphs as 8-bit bitmaps.
        {"1-bit and 8-bit ranges in one font",
         datafile({object("FONT", be16(0) + be16(2) + "\1" + be32(65) + be32(65) + be16(8) +
                                      be16(1) + "\xff" + std::string(1, '\0') + be32(66) +
                                      be32(66) + be16(1) + be16(1) + "\x0f")})},
        // The loader reads the next object from where the packed data ended,
        // whatever the packed size says: a mismatch once led it to a null call.
        {"packed size one longer than the packed data",
         datafile({"BMP " + be32(15) + be32(0x100000000u - 12) + literal_lzss(pixels) + "\xff"})},
        {"packed object that unpacks short",
         datafile({"BMP " + be32(9) + be32(0x100000000u - 12) + literal_lzss(pixels.substr(0, 8))})},
        {"whole file packed but not a datafile", "slh!" + std::string(400, '\0')},
        // The library leaves the last 18 bytes of its ring uncleared: copying
        // them before they are written gave a different file on every load.
        {"packed pixels copied from the ring before it is written",
         datafile({"BMP " + be32(11) + be32(0x100000000u - 12) + "\x3f" + pixels.substr(0, 6) +
                   "\xfa\xf0\xfa\xf0"})},
        {"nine nested datafiles", nested(9)},
        // The library frees memory twice on a run-length sprite with no data.
        {"empty run-length sprite", datafile({object("RLE ", "")})},
        {"sample beside a bitmap",
         datafile({object("BMP ", pixels), object("SAMP", be16(8) + be16(11025) + be32(4) +
                                                            std::string(4, '\0'))})},
        {"palette", datafile({object("PAL ", std::string(1024, '\0'))})},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(loadable(c.bytes)) << c.name;
    }
    EXPECT_TRUE(loadable(nested(8))) << "eight nested datafiles";
}

TEST(DatafileCheck, EveryTruncationIsRefused)
{
    // Cutting the game's font short once made the loader corrupt the heap, and
    // cutting the sprites short made it call through a null pointer.
    const std::vector<std::string> files = {
        read_file("font.dat"), read_file("sprites.dat"), ONE_FONT,
        datafile({packed_object("BMP ", bitmap8(5, 3, 11))}),
        "slh!" + literal_lzss(ONE_BITMAP.substr(4))};
    for (size_t f = 0; f < files.size(); ++f) {
        const std::string &whole = files[f];
        ASSERT_TRUE(loadable(whole)) << "file " << f;
        for (size_t size = 0; size < whole.size(); ++size) {
            ASSERT_FALSE(loadable(whole.substr(0, size))) << "file " << f << " cut to " << size;
        }
    }
}

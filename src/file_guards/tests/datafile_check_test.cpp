// The datafile check before loading: the game's own datafiles, packed or not,
// pass; every truncation and every damaged count or size is refused; and what
// passes really loads in the library with the objects it was built from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "file_guards/datafile_check.h"
#include "tests/support/test_support.h"

namespace
{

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

std::string le16(uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}

std::string le32(uint32_t v)
{
    return le16(v & 0xffff) + le16(v >> 16);
}

// An 8-bit sample of `frames` frames, stereo when `stereo`.
std::string sample8(uint32_t frames, bool stereo)
{
    return be16(stereo ? 0x10000 - 8 : 8) + be16(11025) + be32(frames) +
           std::string(frames * (stereo ? 2 : 1), '\x40');
}

// A MIDI piece whose first track holds `track` and the other 31 are empty.
std::string midi(const std::string &track)
{
    std::string piece = be16(96) + be32(track.size()) + track;
    for (int n = 1; n < MIDI_TRACKS; ++n) {
        piece += be32(0);
    }
    return piece;
}

// A 4x2 run-length sprite of 8 bits: row 0 is one pixel, a skip of two and
// one pixel; row 1 a skip of four.
const std::string RLE8_ROWS = std::string("\x01\x07\xfe\x01\x07\x00\xfc\x00", 8);

std::string rle8(const std::string &rows, int w = 4, int h = 2)
{
    return be16(8) + be16(w) + be16(h) + be32(rows.size()) + rows;
}

// The same sprite in 16 bits: 16-bit codes and pixels, rows ended by the
// depth's mask colour, as much memory as the stream.
std::string rle16_rows()
{
    const std::string end = le16(0xf81f);
    return le16(1) + le16(0x07e0) + le16(0x10000 - 2) + le16(1) + le16(0x001f) + end +
           le16(0x10000 - 4) + end;
}

std::string rle16(const std::string &rows, uint32_t memory)
{
    return be16(16) + be16(4) + be16(2) + be32(memory) + rows;
}

// In 32 bits: 32-bit codes, 3-byte pixels (4 with alpha), 4 bytes of memory
// for every code and pixel.
std::string rle32_rows(bool alpha)
{
    const std::string pixel = alpha ? std::string("\x10\x20\x30\xff", 4) : "\x10\x20\x30";
    const std::string end = le32(0xff00ff);
    return le32(1) + pixel + le32(0xfffffffe) + le32(1) + pixel + end + le32(0xfffffffc) + end;
}

std::string rle32(const std::string &rows, bool alpha, uint32_t memory = 32)
{
    return be16(alpha ? 0x10000 - 32 : 32) + be16(4) + be16(2) + be32(memory) + rows;
}

// A run-length sprite of one row in 15 bits or more (-32: with alpha): each of
// `codes` (a run before its pixels, or a skip) and the row's end, the width
// they cover and just the memory the library rebuilds them into.
std::string rle_deep_row(int bits, const std::vector<int32_t> &codes)
{
    const bool word_codes = bits == 15 || bits == 16;
    const uint32_t code_bytes = word_codes ? 2 : 4;
    const uint32_t pixel_bytes = word_codes ? 2 : bits == -32 ? 4 : 3;
    auto code = [&](uint32_t value) { return word_codes ? le16(value & 0xffff) : le32(value); };
    std::string rows;
    uint32_t w = 0;
    uint32_t memory = 0;
    for (int32_t c : codes) {
        const uint32_t pixels = c > 0 ? static_cast<uint32_t>(c) : 0;
        rows += code(static_cast<uint32_t>(c)) + std::string(pixels * pixel_bytes, '\x11');
        w += static_cast<uint32_t>(c > 0 ? c : -c);
        memory += code_bytes * (1 + pixels);
    }
    rows += code(word_codes ? 0xf81f : 0xff00ff);
    memory += code_bytes;
    return be16(static_cast<uint32_t>(bits) & 0xffff) + be16(w) + be16(1) + be32(memory) + rows;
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
    return std::string(type, 4) + be32(packed.size()) + be32(0x100000000u - content.size()) +
           packed;
}

bool loadable(const std::string &bytes)
{
    return datafile_bytes_loadable(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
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

} // namespace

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
        int type;        // of object 0
        int first_pixel; // of object 0 when a bitmap
    };
    const Case cases[] = {
        {"one bitmap", ONE_BITMAP, DAT_BITMAP, 9},
        {"named bitmap", datafile({property("NAME", "SHIP") + object("BMP ", bitmap8(4, 4, 3))}),
         DAT_BITMAP, 3},
        {"bitmap packed on its own", datafile({packed_object("BMP ", bitmap8(5, 3, 11))}),
         DAT_BITMAP, 11},
        {"whole file packed", "slh!" + literal_lzss(ONE_BITMAP.substr(4)), DAT_BITMAP, 9},
        {"mono font", ONE_FONT, DAT_FONT, -1},
        {"mono font of two ranges",
         datafile({object("FONT", be16(0) + be16(2) + mono_font(32, 100, 6, 8, 0x70).substr(4) +
                                      mono_font(101, 126, 6, 8, 0x70).substr(4))}),
         DAT_FONT, -1},
        {"nested datafile", nested(2), DAT_FILE, -1},
        // Objects of other kinds beside the bitmaps and fonts are ignored.
        {"bitmap and palette",
         datafile({object("BMP ", bitmap8(3, 2, 9)), object("PAL ", std::string(1024, '\x3f'))}),
         DAT_BITMAP, 9},
        {"bitmap and samples",
         datafile({object("BMP ", bitmap8(3, 2, 9)), object("SAMP", sample8(4, false)),
                   object("SAMP",
                          be16(0x10000 - 16) + be16(22050) + be32(3) + std::string(12, '\x01'))}),
         DAT_BITMAP, 9},
        {"bitmap and MIDI piece",
         datafile({object("BMP ", bitmap8(3, 2, 9)),
                   object("MIDI", midi(std::string("\x00\x90\x40\x40\x60\x80\x40\x00", 8)))}),
         DAT_BITMAP, 9},
        {"bitmap, animation and patch",
         datafile({object("BMP ", bitmap8(3, 2, 9)), object("FLIC", std::string(128, '\x11')),
                   object("PAT ", "GF1PATCH110")}),
         DAT_BITMAP, 9},
        {"bitmap and run-length sprites",
         datafile({object("BMP ", bitmap8(3, 2, 9)), object("RLE ", rle8(RLE8_ROWS)),
                   object("RLE ", rle16(rle16_rows(), 16)),
                   object("RLE ", rle32(rle32_rows(false), false)),
                   object("RLE ", rle32(rle32_rows(true), true))}),
         DAT_BITMAP, 9},
        {"packed bitmap and sample",
         datafile(
             {packed_object("BMP ", bitmap8(3, 2, 9)), packed_object("SAMP", sample8(9, true))}),
         DAT_BITMAP, 9},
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

TEST(DatafileCheck, ObjectsOfOtherKindsLoadAsBuilt)
{
    const std::string bytes = datafile(
        {object("PAL ", std::string(1024, '\x3f')), object("SAMP", sample8(5, true)),
         object("MIDI", midi(std::string("\x00\xff\x2f\x00", 4))), object("RLE ", rle8(RLE8_ROWS)),
         object("RLE ", rle16(rle16_rows(), 16)), object("RLE ", rle32(rle32_rows(true), true)),
         object("FLIC", std::string(128, '\x11'))});
    ASSERT_TRUE(loadable(bytes));
    write_file("kinds.dat", bytes);
    DATAFILE *data = load_datafile("kinds.dat");
    ASSERT_NE(data, nullptr);
    const int types[] = {DAT_PALETTE,    DAT_SAMPLE,     DAT_MIDI, DAT_RLE_SPRITE,
                         DAT_RLE_SPRITE, DAT_RLE_SPRITE, DAT_FLI,  DAT_END};
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(data[i].type, types[i]) << "object " << i;
    }
    EXPECT_EQ(data[0].size, 1024);
    EXPECT_EQ(static_cast<const unsigned char *>(data[0].dat)[1023], 0x3f);
    const SAMPLE *sample = static_cast<SAMPLE *>(data[1].dat);
    EXPECT_EQ(sample->bits, 8);
    EXPECT_EQ(sample->stereo, TRUE);
    EXPECT_EQ(sample->len, 5u);
    EXPECT_EQ(static_cast<const unsigned char *>(sample->data)[9], 0x40);
    const MIDI *piece = static_cast<MIDI *>(data[2].dat);
    EXPECT_EQ(piece->divisions, 96);
    EXPECT_EQ(piece->track[0].len, 4);
    EXPECT_EQ(piece->track[1].data, nullptr);
    // The 8-bit sprite draws as its rows say: a pixel, two skipped, a pixel.
    BITMAP *canvas = create_bitmap(4, 2);
    clear_to_color(canvas, 3);
    draw_rle_sprite(canvas, static_cast<RLE_SPRITE *>(data[3].dat), 0, 0);
    EXPECT_EQ(getpixel(canvas, 0, 0), 7);
    EXPECT_EQ(getpixel(canvas, 1, 0), 3);
    EXPECT_EQ(getpixel(canvas, 3, 0), 7);
    EXPECT_EQ(getpixel(canvas, 0, 1), 3);
    destroy_bitmap(canvas);
    for (int i = 4; i <= 5; ++i) {
        const RLE_SPRITE *sprite = static_cast<RLE_SPRITE *>(data[i].dat);
        EXPECT_EQ(sprite->w, 4) << "object " << i;
        EXPECT_EQ(sprite->h, 2) << "object " << i;
    }
    EXPECT_EQ(data[6].size, 128);
    unload_datafile(data);
}

TEST(DatafileCheck, SpritesWithObjectsAddedByTheDatToolPass)
{
    // What a modder gets by adding a palette, sounds, a MIDI piece, an
    // animation and run-length sprites of every depth to the game's sprites
    // with the library's own tool.
    std::string piece = std::string("\x00\x90\x40\x40\x60\x80\x40\x00\x00\xff\x2f\x00", 12);
    write_file("tune.mid", "MThd" + be32(6) + be16(0) + be16(1) + be16(96) + "MTrk" +
                               be32(piece.size()) + piece);
    write_file("clip.fli", std::string("\x80\x00\x00\x00\x11\xaf", 6) + std::string(122, '\0'));
    write_file("modded.dat", read_file("sprites.dat"));
    struct Addition {
        const char *options;
        const char *file;
    };
    const Addition additions[] = {
        {"-t PAL", "title.bmp"},         {"-t SAMP", "pop.wav"},
        {"-t SAMP", "death.wav"},        {"-t MIDI", "tune.mid"},
        {"-t FLI", "clip.fli"},          {"-t RLE", "wongame.bmp"},
        {"-bpp 15 -t RLE", "title.bmp"}, {"-bpp 16 -t RLE", "title.bmp"},
        {"-bpp 24 -t RLE", "title.bmp"}, {"-bpp 32 -t RLE", "title.bmp"},
    };
    int added = 0;
    for (const Addition &addition : additions) {
        // Each object from a copy of its own, so no object replaces another.
        std::string copy = "added" + std::to_string(added++) + "_" + addition.file;
        write_file(copy, read_file(addition.file));
        std::string command = std::string("dat -n0 -s1 modded.dat ") + addition.options + " -a " +
                              copy + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    DATAFILE *data = load_datafile("modded.dat");
    ASSERT_NE(data, nullptr);
    int count = 0;
    int rle_sprites = 0;
    while (data[count].type != DAT_END) {
        rle_sprites += data[count].type == DAT_RLE_SPRITE ? 1 : 0;
        ++count;
    }
    unload_datafile(data);
    EXPECT_EQ(count, 31 + added);
    EXPECT_EQ(rle_sprites, 5);
    EXPECT_TRUE(datafile_loadable("modded.dat"));
    for (const char *level : {"-c1", "-c2"}) {
        std::string command = std::string("dat ") + level + " modded.dat >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_TRUE(datafile_loadable("modded.dat")) << level;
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
        {"sample one byte short", datafile({object("SAMP", sample8(4, false).substr(0, 11))})},
        {"stereo sample one frame short",
         datafile({object("SAMP", sample8(4, true).substr(0, 14))})},
        {"16-bit sample read as 8-bit sizes",
         datafile({object("SAMP", be16(16) + be16(11025) + be32(4) + std::string(4, '\0'))})},
        {"sample of 12 bits", datafile({object("SAMP", be16(12) + sample8(4, false).substr(2))})},
        {"sample of four billion frames",
         datafile({object("SAMP", be16(8) + be16(11025) + be32(0xffffffffu) + std::string(64, 0))})},
        {"MIDI track longer than the piece", datafile({object("MIDI", be16(96) + be32(40) + "MTrk")})},
        {"MIDI piece without all its tracks",
         datafile({object("MIDI", midi("").substr(0, 2 + 4 * (MIDI_TRACKS - 1)))})},
        {"MIDI track of negative length",
         datafile({object("MIDI", be16(96) + be32(0xfffffff0u) + midi("").substr(6))})},
        {"run-length sprite of 12 bits", datafile({object("RLE ", be16(12) + rle8(RLE8_ROWS).substr(2))})},
        {"run-length sprite without width",
         datafile({object("RLE ", rle8(std::string(2, '\0'), 0, 2))})},
        {"8-bit rows one byte short of their size",
         datafile({object("RLE ", rle8(RLE8_ROWS).substr(0, 17))})},
        {"8-bit rows shorter than their size", datafile({object("RLE ", rle8(RLE8_ROWS + std::string(1, '\0')))})},
        {"8-bit row wider than the sprite", datafile({object("RLE ", rle8(RLE8_ROWS, 3))})},
        {"8-bit row narrower than the sprite", datafile({object("RLE ", rle8(RLE8_ROWS, 5))})},
        {"8-bit rows fewer than the height", datafile({object("RLE ", rle8(RLE8_ROWS, 4, 3))})},
        {"8-bit run past its rows",
         datafile({object("RLE ", rle8(std::string("\x04\x01\x02\x00\xfc\x00", 6)))})},
        // The library rebuilds deeper rows into the memory the sprite
        // declares, and would write past it.
        {"16-bit rows larger than their memory", datafile({object("RLE ", rle16(rle16_rows(), 15))})},
        {"32-bit rows larger than their memory",
         datafile({object("RLE ", rle32(rle32_rows(false), false, 31))})},
        {"32-bit rows with alpha read as without",
         datafile({object("RLE ", rle32(rle32_rows(true), false))})},
        {"16-bit row without its end",
         datafile({object("RLE ", rle16(rle16_rows().substr(0, 14), 16))})},
        {"16-bit rows of the 15-bit end", [] {
             std::string rows = rle16_rows();
             rows[10] = '\x1f';
             rows[11] = '\x7c';
             return datafile({object("RLE ", rle16(rows, 16))});
         }()},
        {"16-bit run past its rows",
         datafile({object("RLE ", rle16(le16(4) + le16(0x07e0) + le16(0x07e0), 16))})},
        {"32-bit run past its rows",
         datafile({object("RLE ", rle32(le32(1) + std::string("\x10\x20", 2), false))})},
        {"16-bit row narrower than the sprite",
         datafile({object("RLE ", be16(16) + be16(5) + be16(2) + be32(16) + rle16_rows())})},
        {"16-bit row wider than the sprite",
         datafile({object("RLE ", be16(16) + be16(3) + be16(2) + be32(16) + rle16_rows())})},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(loadable(c.bytes)) << c.name;
        keep_fixture("fuzz_datafile", c.bytes);
    }
    EXPECT_TRUE(loadable(nested(8))) << "eight nested datafiles";
}

TEST(DatafileCheck, EveryTruncationIsRefused)
{
    // Cutting the game's font short once made the loader corrupt the heap, and
    // cutting the sprites short made it call through a null pointer.
    const std::vector<std::string> files = {
        read_file("font.dat"),
        read_file("sprites.dat"),
        ONE_FONT,
        datafile({packed_object("BMP ", bitmap8(5, 3, 11))}),
        "slh!" + literal_lzss(ONE_BITMAP.substr(4)),
        datafile({object("SAMP", sample8(4, true)), object("MIDI", midi("\x00\xff\x2f\x00")),
                  object("RLE ", rle8(RLE8_ROWS)), object("RLE ", rle16(rle16_rows(), 16)),
                  object("RLE ", rle32(rle32_rows(true), true))})};
    for (size_t f = 0; f < files.size(); ++f) {
        const std::string &whole = files[f];
        ASSERT_TRUE(loadable(whole)) << "file " << f;
        for (size_t size = 0; size < whole.size(); ++size) {
            ASSERT_FALSE(loadable(whole.substr(0, size))) << "file " << f << " cut to " << size;
        }
    }
}

TEST(DatafileCheck, DeepRunLengthCodesStayWithinWhatTheLibraryWrites)
{
    // The library's writer makes runs of at most 127 and skips of at most 128.
    // The loader keeps the codes as they are and ends a 15-bit row in memory
    // with 0x7c1f, so a run of that length ended the row early when the sprite
    // was drawn for the screen's depth, and the drawing read past its memory.
    constexpr int32_t END_OF_15_BIT_ROW = 0x7c1f;
    struct Case {
        std::vector<int32_t> codes;
        bool passes;
    };
    const Case cases[] = {
        {{127}, true},         {{-128}, true},  {{127, -128, 127, 1}, true},
        {{128}, false},        {{-129}, false}, {{END_OF_15_BIT_ROW}, false},
        {{5, -3, 128}, false},
    };
    for (int bits : {15, 16, 24, 32, -32}) {
        for (const Case &c : cases) {
            std::string codes;
            for (int32_t code : c.codes) {
                codes += " " + std::to_string(code);
            }
            SCOPED_TRACE(std::to_string(bits) + " bits, codes" + codes);
            const std::string bytes = datafile({object("RLE ", rle_deep_row(bits, c.codes))});
            EXPECT_EQ(loadable(bytes), c.passes);
            keep_fixture("fuzz_datafile", bytes);
            if (c.passes) {
                write_file("deep.dat", bytes);
                DATAFILE *data = load_datafile("deep.dat");
                ASSERT_NE(data, nullptr);
                EXPECT_EQ(data[0].type, DAT_RLE_SPRITE);
                unload_datafile(data);
            }
        }
    }
}

TEST(DatafileCheck, PropertiesPerObjectAreCapped)
{
    // The library adds each property by walking the list, so a flood of them
    // stalled start-up: 80,000 empty ones took over a second to load.
    auto with_properties = [](int count) {
        std::string properties;
        for (int n = 0; n < count; ++n) {
            properties += property("XPOS", "");
        }
        return properties + object("BMP ", bitmap8(3, 2, 9));
    };
    const int most = DATAFILE_MOST_PROPERTIES;
    struct Case {
        const char *name;
        std::string bytes;
        bool passes;
    };
    const Case cases[] = {
        {"the most on one object", datafile({with_properties(most)}), true},
        {"the most on each of two objects",
         datafile({with_properties(most), with_properties(most)}), true},
        {"the most in a nested datafile beside the most outside",
         datafile({with_properties(most), object("FILE", objects({with_properties(most)}))}), true},
        {"one more on one object", datafile({with_properties(most + 1)}), false},
        {"one more on the second object", datafile({with_properties(3), with_properties(most + 1)}),
         false},
        {"one more in a nested datafile",
         datafile({object("FILE", objects({with_properties(most + 1)}))}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadable(c.bytes), c.passes);
        keep_fixture("fuzz_datafile", c.bytes);
        if (c.passes) {
            write_file("properties.dat", c.bytes);
            DATAFILE *data = load_datafile("properties.dat");
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(getpixel(static_cast<BITMAP *>(data[0].dat), 0, 0), 9);
            unload_datafile(data);
        }
    }
}

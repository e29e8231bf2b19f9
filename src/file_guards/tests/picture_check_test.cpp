// The picture check before loading: the game's own pictures and well-made
// 8-bit, run-length and 24-bit pictures of the screen's size pass and load as
// drawn; other sizes and kinds, short files and runs that leave the picture
// are refused.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "file_guards/picture_check.h"
#include "tests/support/test_support.h"

namespace
{

constexpr int W = 320;
constexpr int H = 240;

std::string le16(uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}

std::string le32(uint32_t v)
{
    return le16(v & 0xffff) + le16(v >> 16);
}

struct Header {
    int32_t width = W;
    int32_t height = H;
    uint32_t bits = 8;
    uint32_t compression = 0;
    uint32_t info_size = 40;
    uint32_t gap = 0; // bytes between the colour table and the pixels
};

// A BMP with a grey 256-colour table (none for 24 bits) and these pixel bytes.
std::string bmp(const Header &h, const std::string &pixels)
{
    std::string table;
    for (int i = 0; h.bits == 8 && i < 256; ++i) {
        table += std::string(3, static_cast<char>(i)) + '\0';
    }
    const uint32_t offset = 14 + h.info_size + table.size() + h.gap;
    std::string info = le32(h.info_size) + le32(h.width) + le32(h.height) + le16(1) + le16(h.bits) +
                       le32(h.compression) + le32(pixels.size()) + le32(2835) + le32(2835) +
                       le32(0) + le32(0);
    info.resize(h.info_size, '\0');
    return "BM" + le32(offset + pixels.size()) + le32(0) + le32(offset) + info + table +
           std::string(h.gap, '\0') + pixels;
}

// Rows bottom-up: row y (from the top) is colour y in columns 0..199 and
// colour 7 in columns 200..319, padded to whole 32-bit words.
std::string plain_rows(uint32_t bits)
{
    std::string pixels;
    const size_t row_bytes = (bits * W + 31) / 32 * 4;
    for (int y = H - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < W; ++x) {
            row += std::string(bits / 8, static_cast<char>(x < 200 ? y : 7));
        }
        row.resize(row_bytes, '\0');
        pixels += row;
    }
    return pixels;
}

// The same picture as runs: a run of 200 and a literal stretch of 120 per row.
std::string run_rows()
{
    std::string runs;
    for (int y = H - 1; y >= 0; --y) {
        runs += std::string(1, char(200)) + static_cast<char>(y);
        runs += std::string(1, '\0') + char(120) + std::string(120, '\7');
        runs += std::string("\0\0", 2);
    }
    return runs + std::string("\0\1", 2);
}

// Checked from a copy of exactly their size, so that a look past the end is
// a read past the buffer, which the sanitizer build stops on.
bool loadable(const std::string &bytes)
{
    const std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    return picture_bytes_loadable(exact.data(), exact.size(), W, H);
}

const std::string END = std::string("\0\1", 2);
const std::string END_OF_ROW = std::string("\0\0", 2);

// Whether load_checked_picture gives a picture, destroying what it gives.
bool loads(const char *name, int width, int height, PictureKind kind)
{
    PALETTE palette;
    BITMAP *picture = load_checked_picture(name, width, height, kind, palette);
    const bool loaded = picture != nullptr;
    if (loaded) {
        EXPECT_EQ(picture->w, width);
        EXPECT_EQ(picture->h, height);
        EXPECT_EQ(bitmap_color_depth(picture), 8);
        destroy_bitmap(picture);
    }
    return loaded;
}

} // namespace

TEST(PictureCheck, TheGamesOwnPicturesPass)
{
    for (PictureKind kind : {ANY_PICTURE, EIGHT_BIT_PICTURE}) {
        SCOPED_TRACE(kind == ANY_PICTURE ? "any picture" : "8-bit pictures only");
        EXPECT_TRUE(loads("title.bmp", W, H, kind));
        EXPECT_TRUE(loads("wongame.bmp", W, H, kind));
        EXPECT_FALSE(loads("title.bmp", W, H + 1, kind)) << "a picture of another size";
        EXPECT_FALSE(loads("no-such-picture.bmp", W, H, kind));
    }
}

TEST(PictureCheck, WhatPassesLoadsAsDrawn)
{
    Header run_length;
    run_length.compression = 1;
    Header true_colour;
    true_colour.bits = 24;
    Header far_pixels; // the offset's upper half counts
    far_pixels.gap = 65536;
    struct Case {
        const char *name;
        std::string bytes;
    };
    const Case cases[] = {
        {"8 bits", bmp(Header{}, plain_rows(8))},
        {"8 bits run-length", bmp(run_length, run_rows())},
        {"24 bits", bmp(true_colour, plain_rows(24))},
        {"8 bits, the pixels 64 KB after the colours", bmp(far_pixels, plain_rows(8))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(loadable(c.bytes));
        write_file("made.bmp", c.bytes);
        PALETTE palette;
        BITMAP *picture = load_bmp("made.bmp", palette);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->w, W);
        EXPECT_EQ(picture->h, H);
        if (c.bytes[28] == 8) {
            EXPECT_EQ(getpixel(picture, 0, 0), 0);
            EXPECT_EQ(getpixel(picture, 199, 130), 130);
            EXPECT_EQ(getpixel(picture, 319, 239), 7);
        }
        // Loaded from the checked bytes in memory, it is the same picture
        // with the same colours; only an 8-bit file passes for the saved field.
        PALETTE from_memory;
        BITMAP *loaded =
            load_checked_picture_bytes(reinterpret_cast<const uint8_t *>(c.bytes.data()),
                                       c.bytes.size(), W, H, ANY_PICTURE, from_memory);
        ASSERT_NE(loaded, nullptr);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                ASSERT_EQ(getpixel(loaded, x, y), getpixel(picture, x, y)) << x << "," << y;
            }
        }
        for (int i = 0; i < PAL_SIZE; ++i) {
            ASSERT_EQ(from_memory[i].r, palette[i].r) << "colour " << i;
            ASSERT_EQ(from_memory[i].g, palette[i].g) << "colour " << i;
            ASSERT_EQ(from_memory[i].b, palette[i].b) << "colour " << i;
        }
        destroy_bitmap(loaded);
        EXPECT_EQ(loads("made.bmp", W, H, EIGHT_BIT_PICTURE), c.bytes[28] == 8);
        destroy_bitmap(picture);
    }
}

TEST(PictureCheck, OtherSizesKindsAndStrayRunsAreRefused)
{
    // Runs past the end of a row, or rows past the top, once made the
    // library's loader write past its bitmap.
    Header run_length;
    run_length.compression = 1;
    auto runs = [&](const std::string &stream) { return bmp(run_length, stream); };
    auto with = [](Header h, const std::string &pixels) { return bmp(h, pixels); };
    Header wide;
    wide.width = 65536;
    wide.height = 65536;
    Header narrow;
    narrow.width = 319;
    Header newer_header;
    newer_header.info_size = 108;
    Header four_bits;
    four_bits.bits = 4;
    Header bit_fields;
    bit_fields.bits = 32;
    bit_fields.compression = 3;
    Header top_down;
    top_down.height = -H;
    Header top_down_runs = run_length;
    top_down_runs.height = -H;
    const std::string row_of_runs = std::string(1, char(200)) + '\1' + char(120) + '\2';
    const std::string all_rows = [&] {
        std::string rows;
        for (int y = 0; y < H; ++y) {
            rows += row_of_runs + END_OF_ROW;
        }
        return rows;
    }();
    struct Case {
        const char *name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not a BMP", "RIFF" + bmp(Header{}, plain_rows(8)).substr(4)},
        {"65536 x 65536", with(wide, plain_rows(8))},
        {"one column narrower", with(narrow, plain_rows(8))},
        {"a newer header the loader refuses", with(newer_header, plain_rows(8))},
        {"4 bits", with(four_bits, plain_rows(8))},
        {"32 bits with bit fields", with(bit_fields, plain_rows(8) + plain_rows(24))},
        {"8 bits one byte short", bmp(Header{}, plain_rows(8).substr(1))},
        {"run past the row's end", runs(row_of_runs + std::string(1, '\1') + '\3' + END)},
        {"literal stretch past the row's end",
         runs(std::string(1, char(250)) + '\1' + '\0' + char(72) + std::string(72, '\5') + END)},
        {"literal stretch cut short", runs(std::string(1, '\0') + char(100) + std::string(50, 1))},
        {"skip past the right edge",
         runs(std::string("\0\2", 2) + char(250) + '\0' + std::string(1, char(71)) + '\1' + END)},
        {"skip cut short at the end", runs(std::string("\0\2", 2) + char(5))},
        {"skip past the top", runs(std::string("\0\2", 2) + '\0' + char(240) + END)},
        {"rows past the top", runs(all_rows + row_of_runs + END)},
        {"literal stretch past the top",
         runs(all_rows + std::string(1, '\0') + '\3' + "abc" + '\0' + END)},
        {"run-length codes of 4 bits",
         [] {
             Header h;
             h.bits = 4;
             h.compression = 2;
             return bmp(h, run_rows());
         }()},
        {"run-length codes of 24 bits",
         [] {
             Header h;
             h.bits = 24;
             h.compression = 1;
             return bmp(h, run_rows());
         }()},
        {"no end mark", runs(all_rows)},
        {"stored top-down, which the loader cannot read", with(top_down, plain_rows(8))},
        {"run-length stored top-down", bmp(top_down_runs, run_rows())},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(loadable(c.bytes)) << c.name;
        EXPECT_EQ(load_checked_picture_bytes(reinterpret_cast<const uint8_t *>(c.bytes.data()),
                                             c.bytes.size(), W, H, ANY_PICTURE, nullptr),
                  nullptr)
            << c.name << ": the loader was reached";
        keep_fixture("fuzz_picture", c.bytes);
    }
    EXPECT_TRUE(loadable(runs(all_rows + END))) << "the same rows, ended";
}

// The check judges a picture by the size asked, down to one pixel; a picture
// of no pixels at all is never one.
// Every code of the run-length stream, in pictures the loader reads: runs of
// one pixel, literal stretches of odd length with their pad byte, skips to
// exactly a row's end and up the picture, and a run on the top row. Each
// picture lists pixels it must load as: x, y (from the top), colour.
TEST(PictureCheck, EveryRunLengthCodePassesAndLoadsAsDrawn)
{
    const std::string skip_right_255 = std::string("\0\2", 2) + char(255) + '\0';
    struct Pixel {
        int x, y, colour;
    };
    struct Case {
        const char *name;
        std::string stream;
        std::vector<Pixel> pixels;
    };
    const Case cases[] = {
        {"a pixel, a stretch, skips to the row's end and up",
         std::string("\1\x09", 2) +                                      // x 0
             std::string("\0\3\x0a\x0b\x0c\0", 6) +                      // x 1..3, padded
             skip_right_255 + std::string("\0\2", 2) + char(61) + '\0' + // to x 320
             END_OF_ROW + std::string("\0\2", 2) + '\0' + char(238) +    // up to row 239
             std::string(1, char(200)) + '\x0d' + END,
         {{0, H - 1, 9}, {1, H - 1, 10}, {3, H - 1, 12}, {0, 0, 13}, {199, 0, 13}}},
        {"a stretch, a pixel in the last column, a skip to the row's end",
         std::string("\0\3\x0a\x0b\x0c\0", 6) +                          // x 0..2
             skip_right_255 + std::string("\0\2", 2) + char(61) + '\0' + // to x 319
             std::string(1, '\1') + char(250) + END_OF_ROW +             // x 319
             skip_right_255 + std::string("\0\2", 2) + char(65) + '\0' + // to x 320
             END_OF_ROW + std::string("\0\2", 2) + '\0' + char(237) +    // up to row 239
             std::string(1, char(200)) + '\x0d' + END,
         {{0, H - 1, 10}, {2, H - 1, 12}, {319, H - 1, 250}, {0, 0, 13}, {199, 0, 13}}},
    };
    Header run_length;
    run_length.compression = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string picture_bytes = bmp(run_length, c.stream);
        ASSERT_TRUE(loadable(picture_bytes));
        BITMAP *picture =
            load_checked_picture_bytes(reinterpret_cast<const uint8_t *>(picture_bytes.data()),
                                       picture_bytes.size(), W, H, EIGHT_BIT_PICTURE, nullptr);
        ASSERT_NE(picture, nullptr);
        for (const Pixel &p : c.pixels) {
            EXPECT_EQ(getpixel(picture, p.x, p.y), p.colour) << p.x << "," << p.y;
        }
        destroy_bitmap(picture);
    }
}

TEST(PictureCheck, TheSmallestPictures)
{
    Header one_pixel;
    one_pixel.width = 1;
    one_pixel.height = 1;
    const std::string dot = bmp(one_pixel, std::string(4, '\5'));
    const auto *dot_bytes = reinterpret_cast<const uint8_t *>(dot.data());
    EXPECT_TRUE(picture_bytes_loadable(dot_bytes, dot.size(), 1, 1));
    EXPECT_FALSE(picture_bytes_loadable(dot_bytes, dot.size(), 1, 2));
    EXPECT_FALSE(picture_bytes_loadable(dot_bytes, dot.size(), 2, 1));
    BITMAP *picture =
        load_checked_picture_bytes(dot_bytes, dot.size(), 1, 1, EIGHT_BIT_PICTURE, nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(getpixel(picture, 0, 0), 5);
    destroy_bitmap(picture);
    for (const auto &[w, h] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 0}}) {
        Header empty;
        empty.width = w;
        empty.height = h;
        const std::string none = bmp(empty, std::string(4, '\5'));
        EXPECT_FALSE(picture_bytes_loadable(reinterpret_cast<const uint8_t *>(none.data()),
                                            none.size(), w, h))
            << w << "x" << h;
    }
}

TEST(PictureCheck, EveryTruncationIsRefused)
{
    Header run_length;
    run_length.compression = 1;
    Header true_colour;
    true_colour.bits = 24;
    const std::string wholes[] = {read_file("title.bmp"), bmp(run_length, run_rows()),
                                  bmp(true_colour, plain_rows(24))};
    for (size_t f = 0; f < std::size(wholes); ++f) {
        const std::string &whole = wholes[f];
        ASSERT_TRUE(loadable(whole)) << "picture " << f;
        for (size_t size = 0; size < whole.size(); ++size) {
            ASSERT_FALSE(loadable(whole.substr(0, size))) << "picture " << f << " cut to " << size;
        }
    }
}

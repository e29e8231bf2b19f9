// The enlarged copy of changed rows against the whole picture enlarged: over
// random sequences of pictures, at each scale and offset, the target must
// show exactly the last picture k times larger and nothing outside it, so a
// missed row, column or band fails. On true-colour targets the picture is
// also converted through the palette, checked against a conversion by hand,
// and a palette change must send exactly the rows holding a changed index.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "desktop/palette_pixels.h"
#include "desktop/scaled_copy.h"
#include "tests/support/picture_compare.h"

namespace
{

constexpr int W = 320;
constexpr int H = 240;
constexpr int OUTSIDE = 201; // the target's colour outside the picture

struct Layout {
    const char *name;
    int scale;
    int left;
    int top;
};

constexpr Layout LAYOUTS[] = {
    {"1x at the corner", 1, 0, 0},
    {"2x off the corner", 2, 5, 3},
    {"3x, a 1280x1024 desktop's window", 3, 0, 0},
    {"4x centred on 1280x1024", 4, 0, 32},
    {"4x centred on 1920x1080", 4, 320, 60},
};

Picture make_bitmap(int w, int h, int colour, int depth = 8)
{
    Picture bitmap(create_bitmap_ex(depth, w, h));
    clear_to_color(bitmap.get(), colour);
    return bitmap;
}

// The strip a scaled target needs, in its depth.
Picture make_strip(int scale, int depth = 8)
{
    return make_bitmap(W * scale, STRIP_ROWS * scale, 0, depth);
}

// What a target shows at 1x: the picture and its rows' index sets.
struct Shown {
    Picture picture = make_bitmap(W, H, 0);
    std::vector<IndexSet> rows = std::vector<IndexSet>(H);

    ShownPicture get()
    {
        return ShownPicture{picture.get(), rows.data()};
    }
};

// Each index as itself: an 8-bit target.
struct IndexPixels {
    uint32_t pixels[PAL_SIZE];
    IndexPixels()
    {
        for (int n = 0; n < PAL_SIZE; ++n) {
            pixels[n] = static_cast<uint32_t>(n);
        }
    }
};
const IndexPixels AS_INDICES;

// Where two bitmaps of one size differ, or "": whole rows compared first, as
// the pictures are large and the test compares many.
std::string difference(BITMAP *actual, BITMAP *expected)
{
    for (int y = 0; y < actual->h; ++y) {
        if (std::memcmp(actual->line[y], expected->line[y], static_cast<size_t>(actual->w)) != 0) {
            return first_difference(actual, expected, 0, y, actual->w - 1, y);
        }
    }
    return "";
}

// The whole picture enlarged by hand, over OUTSIDE.
void draw_expected(BITMAP *expected, BITMAP *picture, const Layout &at)
{
    clear_to_color(expected, OUTSIDE);
    const int k = at.scale;
    for (int y = 0; y < H * k; ++y) {
        uint8_t *out = expected->line[at.top + y] + at.left;
        const uint8_t *in = picture->line[y / k];
        for (int x = 0; x < W * k; ++x) {
            out[x] = in[x / k];
        }
    }
}

// One random change: a box, a lone pixel (often on an edge), a whole row or
// column, or nothing at all.
void change_picture(BITMAP *picture, std::mt19937 &random)
{
    auto pick = [&random](int below) { return static_cast<int>(random() % below); };
    const int colour = pick(256);
    switch (pick(6)) {
    case 0: {
        int x = pick(W), y = pick(H);
        rectfill(picture, x, y, x + pick(60), y + pick(40), colour);
        break;
    }
    case 1: {
        const int xs[] = {0, W - 1, pick(W)};
        const int ys[] = {0, H - 1, pick(H)};
        putpixel(picture, xs[pick(3)], ys[pick(3)], colour);
        break;
    }
    case 2:
        hline(picture, 0, pick(H), W - 1, colour);
        break;
    case 3:
        vline(picture, pick(W), 0, H - 1, colour);
        break;
    case 4:
        // Rows a few apart: bands that merge and bands that stay apart.
        for (int y = pick(H), step = 1 + pick(9); y < H; y += step) {
            putpixel(picture, pick(W), y, colour);
        }
        break;
    default:
        break;
    }
}

TEST(ScaledCopy, ChangedRowsGiveTheSameScreenAsTheWholePicture)
{
    for (const Layout &at : LAYOUTS) {
        const int k = at.scale;
        const int target_w = at.left + W * k + 7;
        const int target_h = at.top + H * k + 5;
        Picture target = make_bitmap(target_w, target_h, OUTSIDE);
        Picture expected = make_bitmap(target_w, target_h, OUTSIDE);
        Picture strip = make_strip(k);
        Picture picture = make_bitmap(W, H, 0);
        Shown shown;
        const ScaledTarget to{target.get(), strip.get(), k, at.left, at.top, AS_INDICES.pixels};
        std::mt19937 random(static_cast<unsigned>(k * 1000 + at.left + at.top));

        copy_whole_picture(to, picture.get(), shown.get());
        for (int frame = 0; frame < 120; ++frame) {
            for (int changes = static_cast<int>(random() % 4); changes > 0; --changes) {
                change_picture(picture.get(), random);
            }
            copy_changed_rows(to, picture.get(), shown.get(), 0, H);
            draw_expected(expected.get(), picture.get(), at);
            std::string where = difference(target.get(), expected.get());
            ASSERT_EQ(where, "") << at.name << ", frame " << frame;
            ASSERT_EQ(difference(shown.picture.get(), picture.get()), "")
                << at.name << ", frame " << frame << ": the remembered picture";
        }
    }
}

TEST(ScaledCopy, OnlyTheRowsAskedForAreSent)
{
    for (const Layout &at : LAYOUTS) {
        const int k = at.scale;
        Picture target = make_bitmap(at.left + W * k, at.top + H * k, OUTSIDE);
        Picture expected = make_bitmap(at.left + W * k, at.top + H * k, OUTSIDE);
        Picture strip = make_strip(k);
        Picture picture = make_bitmap(W, H, 0);
        Shown shown;
        const ScaledTarget to{target.get(), strip.get(), k, at.left, at.top, AS_INDICES.pixels};
        copy_whole_picture(to, picture.get(), shown.get());

        // The name band's screen: rows from 200 on stay as they were shown.
        rectfill(picture.get(), 10, 190, 300, 230, 77);
        copy_changed_rows(to, picture.get(), shown.get(), 0, 200);
        Picture seen = make_bitmap(W, H, 0);
        rectfill(seen.get(), 10, 190, 300, 199, 77);
        draw_expected(expected.get(), seen.get(), at);
        EXPECT_EQ(difference(target.get(), expected.get()), "") << at.name;
        EXPECT_EQ(first_difference(shown.picture.get(), seen.get()), "") << at.name;
    }
}

TEST(ScaledCopy, TheWholePictureIsSentEvenWhereTheTargetAlreadyAgrees)
{
    // After a new mode the screen is black whatever was shown before: a whole
    // copy must write every pixel, not only those that differ from `shown`.
    const Layout at{"3x", 3, 4, 2};
    Picture target = make_bitmap(at.left + W * 3, at.top + H * 3, OUTSIDE);
    Picture expected = make_bitmap(at.left + W * 3, at.top + H * 3, OUTSIDE);
    Picture strip = make_strip(3);
    Picture picture = make_bitmap(W, H, 0);
    for (int y = 0; y < H; ++y) {
        hline(picture.get(), 0, y, W - 1, y % 200 + 1);
    }
    Shown shown;
    shown.picture = copy_of(picture.get());
    copy_whole_picture(
        ScaledTarget{target.get(), strip.get(), 3, at.left, at.top, AS_INDICES.pixels},
        picture.get(), shown.get());
    draw_expected(expected.get(), picture.get(), at);
    EXPECT_EQ(difference(target.get(), expected.get()), "");
}

// A copy writes only what changed: nothing at all for a picture that did not
// change, and for one changed pixel only its block, wherever it lies.
TEST(ScaledCopy, OnlyTheChangedPixelsOfAPictureAreWritten)
{
    const Layout at = LAYOUTS[1];
    const int k = at.scale;
    constexpr int MARK = 77; // on the target, what was not written; the picture lacks it
    Picture target = make_bitmap(at.left + W * k, at.top + H * k, OUTSIDE);
    Picture strip = make_strip(k);
    Picture picture = make_bitmap(W, H, 0);
    for (int y = 0; y < H; ++y) {
        hline(picture.get(), 0, y, W - 1, y % 70 + 1);
    }
    Shown shown;
    const ScaledTarget to{target.get(), strip.get(), k, at.left, at.top, AS_INDICES.pixels};
    copy_whole_picture(to, picture.get(), shown.get());
    const int all = target->w * target->h;

    clear_to_color(target.get(), MARK);
    copy_changed_rows(to, picture.get(), shown.get(), 0, H);
    EXPECT_EQ(count_colour(target.get(), 0, 0, target->w - 1, target->h - 1, MARK), all)
        << "written for an unchanged picture";

    struct Pixel {
        int x;
        int y;
    };
    for (const Pixel p : {Pixel{0, 0}, Pixel{W - 1, H - 1}, Pixel{150, 100}, Pixel{W - 1, 0}}) {
        const int colour = 200;
        putpixel(picture.get(), p.x, p.y, colour);
        clear_to_color(target.get(), MARK);
        copy_changed_rows(to, picture.get(), shown.get(), 0, H);
        const int x = at.left + p.x * k;
        const int y = at.top + p.y * k;
        EXPECT_EQ(count_colour(target.get(), x, y, x + k - 1, y + k - 1, colour), k * k)
            << "the block of (" << p.x << ", " << p.y << ")";
        EXPECT_EQ(count_colour(target.get(), 0, 0, target->w - 1, target->h - 1, MARK), all - k * k)
            << "written beside the block of (" << p.x << ", " << p.y << ")";
    }
}

// True-colour targets: the depth, the scale and where the picture lies.
struct ColourLayout {
    const char *name;
    int depth;
    int scale;
    int left;
    int top;
};

constexpr ColourLayout COLOUR_LAYOUTS[] = {
    {"32-bit 4x centred on 1920x1080", 32, 4, 320, 60}, {"32-bit 9x off the corner", 32, 9, 11, 4},
    {"32-bit 2x at the corner", 32, 2, 0, 0},           {"24-bit 3x off the corner", 24, 3, 5, 3},
    {"16-bit 2x off the corner", 16, 2, 3, 1},
};

// Marks what nothing was written over: green 205 is no widened component.
constexpr int UNTOUCHED = 0x00cdef;

// A palette component as the library shows it at 1x: six bits to eight, by hand.
int widened(int c)
{
    return c * 4 + c / 16;
}

int pixel_by_hand(int depth, const RGB &c)
{
    return makecol_depth(depth, widened(c.r), widened(c.g), widened(c.b));
}

void random_palette(PALETTE palette, std::mt19937 &random)
{
    for (int n = 0; n < PAL_SIZE; ++n) {
        palette[n] = RGB{static_cast<unsigned char>(random() % 64),
                         static_cast<unsigned char>(random() % 64),
                         static_cast<unsigned char>(random() % 64), 0};
    }
}

// "" when the target shows `picture` through `palette` in its rectangle and
// `outside` around it; otherwise the first pixel that differs. Rows of the
// picture for which `skip(y)` is true must instead still be UNTOUCHED.
template <typename Skip>
std::string colour_difference(BITMAP *target, BITMAP *picture, const PALETTE palette,
                              const ColourLayout &at, int outside, Skip skip)
{
    const int k = at.scale;
    int by_index[PAL_SIZE];
    for (int n = 0; n < PAL_SIZE; ++n) {
        by_index[n] = pixel_by_hand(at.depth, palette[n]);
    }
    for (int y = 0; y < target->h; ++y) {
        const int row = y - at.top;
        const bool in_rows = row >= 0 && row < H * k;
        for (int x = 0; x < target->w; ++x) {
            const int column = x - at.left;
            int wanted = outside;
            if (in_rows && column >= 0 && column < W * k) {
                wanted = skip(row / k) ? UNTOUCHED : by_index[picture->line[row / k][column / k]];
            }
            const int got = getpixel(target, x, y);
            if (got != wanted) {
                char text[160];
                std::snprintf(text, sizeof text, "(%d, %d), game pixel (%d, %d): %06x, not %06x", x,
                              y, column / k, row / k, static_cast<unsigned>(got),
                              static_cast<unsigned>(wanted));
                return text;
            }
        }
    }
    return "";
}

std::string colour_difference(BITMAP *target, BITMAP *picture, const PALETTE palette,
                              const ColourLayout &at, int outside)
{
    return colour_difference(target, picture, palette, at, outside, [](int) { return false; });
}

TEST(ScaledCopy, TrueColourFramesAndPalettesMatchTheWholePictureConvertedByHand)
{
    for (const ColourLayout &at : COLOUR_LAYOUTS) {
        const int k = at.scale;
        const int outside = makecol_depth(at.depth, 10, 200, 30);
        Picture target = make_bitmap(at.left + W * k + 3, at.top + H * k + 2, outside, at.depth);
        Picture strip = make_strip(k, at.depth);
        Picture picture = make_bitmap(W, H, 0);
        Shown shown;
        std::mt19937 random(static_cast<unsigned>(at.depth * 100 + k));
        PALETTE palette;
        random_palette(palette, random);
        uint32_t pixels[PAL_SIZE];
        palette_pixels(palette, at.depth, pixels);
        const ScaledTarget to{target.get(), strip.get(), k, at.left, at.top, pixels};

        for (int frame = 0; frame < 12; ++frame) {
            change_picture(picture.get(), random);
            change_picture(picture.get(), random);
            if (frame == 0) {
                copy_whole_picture(to, picture.get(), shown.get());
            } else {
                copy_changed_rows(to, picture.get(), shown.get(), 0, H);
            }
            if (frame % 3 == 2) {
                // One entry, then index 0, then a quarter of them.
                PALETTE before;
                std::memcpy(before, palette, sizeof(PALETTE));
                const int n = frame == 2 ? picture->line[H / 2][W / 2] : 0;
                palette[n].g = static_cast<unsigned char>((palette[n].g + 17) % 64);
                if (frame > 5) {
                    for (int m = frame; m < PAL_SIZE; m += 4) {
                        palette[m].b = static_cast<unsigned char>(63 - palette[m].b);
                    }
                }
                palette_pixels(palette, at.depth, pixels);
                copy_rows_holding(to, shown.get(), changed_indices(before, palette));
            }
            ASSERT_EQ(colour_difference(target.get(), picture.get(), palette, at, outside), "")
                << at.name << ", frame " << frame;
        }
    }
}

TEST(ScaledCopy, APaletteChangeSendsExactlyTheRowsHoldingAChangedIndex)
{
    const ColourLayout at = COLOUR_LAYOUTS[0];
    const int k = at.scale;
    struct ChangeCase {
        const char *name;
        std::vector<int> indices;
    };
    const ChangeCase cases[] = {
        {"one index", {7}},
        {"many indices", {3, 9, 12, 40, 41, 42, 200, 230, 255}},
        {"index 0, the black around the rings", {0}},
        {"an index no row holds", {250}},
    };
    for (const ChangeCase &c : cases) {
        Picture target = make_bitmap(at.left + W * k, at.top + H * k, 0, at.depth);
        Picture strip = make_strip(k, at.depth);
        Shown shown;
        Picture picture = make_bitmap(W, H, 0);
        // Row y holds index y % 60 + 1 in a short run; every fifth row also holds 0.
        for (int y = 0; y < H; ++y) {
            hline(picture.get(), 0, y, W - 1, 100);
            hline(picture.get(), 20 + y, y, 30 + y, y % 60 + 1);
            if (y % 5 == 0) {
                putpixel(picture.get(), W - 1, y, 0);
            }
        }
        PALETTE palette;
        std::mt19937 random(3);
        random_palette(palette, random);
        uint32_t pixels[PAL_SIZE];
        palette_pixels(palette, at.depth, pixels);
        const ScaledTarget to{target.get(), strip.get(), k, at.left, at.top, pixels};
        copy_whole_picture(to, picture.get(), shown.get());
        // Rows change after the whole copy: row 100 now holds 7 and row 6 no
        // longer does; row 50 holds 71, which shares 7's low six bits; row 120
        // holds 230, in the last word of the sets.
        putpixel(picture.get(), 300, 100, 7);
        hline(picture.get(), 0, 6, W - 1, 100);
        putpixel(picture.get(), 5, 50, 71);
        putpixel(picture.get(), 310, 120, 230);
        copy_changed_rows(to, picture.get(), shown.get(), 0, H);

        // Whatever is sent again shows over the marks.
        rectfill(target.get(), at.left, at.top, at.left + W * k - 1, at.top + H * k - 1, UNTOUCHED);
        PALETTE before;
        std::memcpy(before, palette, sizeof(PALETTE));
        for (int n : c.indices) {
            palette[n].r = static_cast<unsigned char>((palette[n].r + 1) % 64);
        }
        palette_pixels(palette, at.depth, pixels);
        const int sent = copy_rows_holding(to, shown.get(), changed_indices(before, palette));

        std::vector<bool> holds_changed(H, false);
        int holding = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W && !holds_changed[y]; ++x) {
                for (int n : c.indices) {
                    holds_changed[y] = holds_changed[y] || picture->line[y][x] == n;
                }
            }
            holding += holds_changed[y] ? 1 : 0;
        }
        EXPECT_EQ(sent, holding) << c.name;
        EXPECT_EQ(colour_difference(target.get(), picture.get(), palette, at, 0,
                                    [&](int y) { return !holds_changed[y]; }),
                  "")
            << c.name;
    }
}

// The strip may be wider than the enlarged picture: what lies past its width
// is not the copy's to write, at any depth, even for changes at the right edge.
TEST(ScaledCopy, NothingIsWrittenInTheStripPastTheEnlargedPicture)
{
    constexpr int SPARE = 6; // strip columns past the enlarged picture
    constexpr int k = 2;
    for (const int depth : {8, 16, 24, 32}) {
        const int marker = depth == 8 ? 99 : makecol_depth(depth, 1, 2, 3);
        Picture target = make_bitmap(W * k, H * k, 0, depth);
        Picture strip = make_bitmap(W * k + SPARE, STRIP_ROWS * k, marker, depth);
        Picture picture = make_bitmap(W, H, 0);
        Shown shown;
        PALETTE palette;
        std::mt19937 random(static_cast<unsigned>(depth));
        random_palette(palette, random);
        uint32_t pixels[PAL_SIZE];
        palette_pixels(palette, depth, pixels);
        const ScaledTarget to{target.get(), strip.get(), k, 0, 0, pixels};

        copy_whole_picture(to, picture.get(), shown.get());
        rectfill(picture.get(), W - 9, 3, W - 1, 20, 45);
        rectfill(picture.get(), 100, 50, 200, 53, 46);
        copy_changed_rows(to, picture.get(), shown.get(), 0, H);
        // A palette change sends the rows holding 45 whole, to the right edge.
        PALETTE before;
        std::memcpy(before, palette, sizeof(PALETTE));
        palette[45].r = static_cast<unsigned char>((palette[45].r + 1) % 64);
        palette_pixels(palette, depth, pixels);
        copy_rows_holding(to, shown.get(), changed_indices(before, palette));

        for (int y = 0; y < strip->h; ++y) {
            for (int x = W * k; x < strip->w; ++x) {
                ASSERT_EQ(getpixel(strip.get(), x, y), marker)
                    << depth << "-bit strip, (" << x << ", " << y << ")";
            }
        }
    }
}

} // namespace

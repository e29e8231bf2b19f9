// The enlarged copy of changed rows against the whole picture enlarged: over
// random sequences of pictures, at each scale and offset, the target must
// show exactly the last picture k times larger and nothing outside it, so a
// missed row, column or band fails.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "app/scaled_copy.h"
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

Picture make_bitmap(int w, int h, int colour)
{
    Picture bitmap(create_bitmap(w, h));
    clear_to_color(bitmap.get(), colour);
    return bitmap;
}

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
        Picture strip = make_bitmap(W * k, H * k, 0);
        Picture picture = make_bitmap(W, H, 0);
        Picture shown = make_bitmap(W, H, 0);
        const ScaledTarget to{target.get(), strip.get(), k, at.left, at.top};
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
            ASSERT_EQ(difference(shown.get(), picture.get()), "")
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
        Picture strip = make_bitmap(W * k, H * k, 0);
        Picture picture = make_bitmap(W, H, 0);
        Picture shown = make_bitmap(W, H, 0);
        const ScaledTarget to{target.get(), strip.get(), k, at.left, at.top};
        copy_whole_picture(to, picture.get(), shown.get());

        // The name band's screen: rows from 200 on stay as they were shown.
        rectfill(picture.get(), 10, 190, 300, 230, 77);
        copy_changed_rows(to, picture.get(), shown.get(), 0, 200);
        Picture seen = make_bitmap(W, H, 0);
        rectfill(seen.get(), 10, 190, 300, 199, 77);
        draw_expected(expected.get(), seen.get(), at);
        EXPECT_EQ(difference(target.get(), expected.get()), "") << at.name;
        EXPECT_EQ(first_difference(shown.get(), seen.get()), "") << at.name;
    }
}

TEST(ScaledCopy, TheWholePictureIsSentEvenWhereTheTargetAlreadyAgrees)
{
    // After a new mode the screen is black whatever was shown before: a whole
    // copy must write every pixel, not only those that differ from `shown`.
    const Layout at{"3x", 3, 4, 2};
    Picture target = make_bitmap(at.left + W * 3, at.top + H * 3, OUTSIDE);
    Picture expected = make_bitmap(at.left + W * 3, at.top + H * 3, OUTSIDE);
    Picture strip = make_bitmap(W * 3, H * 3, 0);
    Picture picture = make_bitmap(W, H, 0);
    for (int y = 0; y < H; ++y) {
        hline(picture.get(), 0, y, W - 1, y % 200 + 1);
    }
    Picture shown(copy_of(picture.get()));
    copy_whole_picture(ScaledTarget{target.get(), strip.get(), 3, at.left, at.top}, picture.get(),
                       shown.get());
    draw_expected(expected.get(), picture.get(), at);
    EXPECT_EQ(difference(target.get(), expected.get()), "");
}

} // namespace

// Pixel-exact checks on 8-bit bitmaps and palettes for the tests: an owned
// scratch picture, and comparisons that name the first pixel or entry that differs.
#pragma once

#include <allegro.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

struct BitmapDeleter {
    void operator()(BITMAP *bitmap) const
    {
        destroy_bitmap(bitmap);
    }
};
using Picture = std::unique_ptr<BITMAP, BitmapDeleter>;

// A cleared 8-bit picture of the back buffer's size.
Picture blank_picture();

// A copy of a bitmap as it is now.
Picture copy_of(BITMAP *source);

// "" when the two agree on every pixel of the rectangle (corners included),
// otherwise the first differing pixel with both values.
std::string first_difference(BITMAP *actual, BITMAP *expected, int x1, int y1, int x2, int y2);

// The same over the whole of both bitmaps.
std::string first_difference(BITMAP *actual, BITMAP *expected);

// A palette of many colours, a different one for each seed.
void fill_palette(PALETTE palette, int seed);

// A palette entry as "r,g,b".
std::string rgb_text(const RGB &colour);

// "" when the two palettes agree on every entry but those in `skip`,
// otherwise the first differing entry with both colours.
std::string palette_difference(const RGB *actual, const RGB *expected, std::vector<int> skip = {});

// How many pixels of the rectangle hold the colour.
int count_colour(BITMAP *bitmap, int x1, int y1, int x2, int y2, int colour);

// A small sprite drawn as text rows: '.' is transparent, '#' is colour 150,
// and 'a'..'z' are colours 150..175.
Picture sprite_from_rows(std::initializer_list<const char *> rows);

// Puts a test sprite in a slot for as long as the object lives, then puts the
// loaded one back.
struct ScopedSprite {
    ScopedSprite(int slot, Picture sprite);
    ~ScopedSprite();
    ScopedSprite(const ScopedSprite &) = delete;
    ScopedSprite &operator=(const ScopedSprite &) = delete;

    int slot;
    BITMAP *loaded;
    Picture sprite;
};

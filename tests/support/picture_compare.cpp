// Pixel-exact checks on 8-bit bitmaps and palettes for the tests.
#include "tests/support/picture_compare.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "app/game_state.h"

// The depth is given explicitly, so the current colour depth has no say. A new bitmap's memory
// holds leftovers, hence the clear.
Picture blank_picture()
{
    Picture picture(create_bitmap_ex(8, game.screen_w, game.screen_h));
    clear_bitmap(picture.get());
    return picture;
}

// The copy has its own memory, so later drawing on the source leaves it unchanged.
Picture copy_of(BITMAP *source)
{
    Picture picture(create_bitmap_ex(8, source->w, source->h));
    blit(source, picture.get(), 0, 0, 0, 0, source->w, source->h);
    return picture;
}

// Scans row by row, so the first difference is the topmost one, and the leftmost in that row.
// getpixel() gives -1 outside a bitmap, which shows up as a difference when only one of the two is
// too small.
std::string first_difference(BITMAP *actual, BITMAP *expected, int x1, int y1, int x2, int y2)
{
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            int got = getpixel(actual, x, y);
            int want = getpixel(expected, x, y);
            if (got != want) {
                std::ostringstream out;
                out << "pixel (" << x << ", " << y << "): expected " << want << ", got " << got;
                return out.str();
            }
        }
    }
    return "";
}

// The expected picture sets the area compared.
std::string first_difference(BITMAP *actual, BITMAP *expected)
{
    return first_difference(actual, expected, 0, 0, expected->w - 1, expected->h - 1);
}

// Each component stays within Allegro's 0 to 63. With seed 5, entry 100 becomes 41,30,44. Blue
// ignores the seed, and seeds 64 apart give the same palette.
void fill_palette(PALETTE palette, int seed)
{
    for (int n = 0; n < PAL_SIZE; ++n) {
        palette[n] = RGB{static_cast<unsigned char>((n + seed) % 64),
                         static_cast<unsigned char>((n / 4 + seed) % 64),
                         static_cast<unsigned char>((n * 3) % 64), 0};
    }
}

std::string rgb_text(const RGB &colour)
{
    return std::to_string(colour.r) + "," + std::to_string(colour.g) + "," +
           std::to_string(colour.b);
}

// The filler byte of an entry takes no part in the comparison.
std::string palette_difference(const RGB *actual, const RGB *expected, std::vector<int> skip)
{
    for (int n = 0; n < PAL_SIZE; ++n) {
        bool skipped = std::find(skip.begin(), skip.end(), n) != skip.end();
        const RGB &a = actual[n], &e = expected[n];
        if (!skipped && (a.r != e.r || a.g != e.g || a.b != e.b)) {
            return "entry " + std::to_string(n) + " is " + rgb_text(a) + ", expected " +
                   rgb_text(e);
        }
    }
    return "";
}

// Both corners count: 0,0 to 2,1 covers six pixels.
int count_colour(BITMAP *bitmap, int x1, int y1, int x2, int y2, int colour)
{
    int count = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            if (getpixel(bitmap, x, y) == colour) {
                ++count;
            }
        }
    }
    return count;
}

// Needs at least one row. The first row sets the width, so each later one must be at least as
// long; characters beyond that width are ignored.
Picture sprite_from_rows(std::initializer_list<const char *> rows)
{
    int h = static_cast<int>(rows.size());
    int w = static_cast<int>(std::strlen(*rows.begin()));
    Picture sprite(create_bitmap_ex(8, w, h));
    int y = 0;
    for (const char *row : rows) {
        for (int x = 0; x < w; ++x) {
            char c = row[x];
            // Index 0 is what Allegro's 8-bit sprite drawing skips. A 'c' gives 150 + 2 = 152, and
            // 'a' is the same colour as '#'.
            int colour = c == '.' ? 0 : c == '#' ? 150 : 150 + (c - 'a');
            putpixel(sprite.get(), x, y, colour);
        }
        ++y;
    }
    return sprite;
}

ScopedSprite::ScopedSprite(int slot_number, Picture test_sprite)
    : slot(slot_number), loaded(game.sprite_slots[slot_number]), sprite(std::move(test_sprite))
{
    // The slot gets a bare pointer while this object keeps ownership.
    game.sprite_slots[slot] = sprite.get();
}

// Runs before the sprite member is destroyed, so the slot no longer points at the test bitmap when
// it is freed. Two objects on one slot must end in reverse order to bring the loaded sprite back.
ScopedSprite::~ScopedSprite()
{
    game.sprite_slots[slot] = loaded;
}

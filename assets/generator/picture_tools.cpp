// Helpers for the full-screen pictures. Everything is drawn in palette indices on
// 8-bit memory bitmaps and saved as BMP with the picture's own palette.

#include "picture_tools.h"

#include "pictures.h"

#include <algorithm>
#include <cmath>

// Shared drawing steps for the two pictures, which layer them on one bitmap so that later calls
// cover earlier ones. Index 0 counts as empty: stamped grids skip it and star arms grow only into
// it. Shading runs from a brightness through dithered_step, which adds the offset from dither and
// yields a palette step. The star pattern depends on the state of the Random passed in, so the
// order of calls sharing one matters.
void scatter_stars(BITMAP *bmp, Random &rnd, int count, int first, int last, int top, int bottom,
                   Box keep_out)
{
    for (int i = 0; i < count; i++) {
        int x = rnd.below(bmp->w);
        int y = top + rnd.below(bottom - top + 1);
        // Most stars are faint; a few bright ones get a small cross.
        int level = rnd.below(100);
        // With 248..252, 70% of stars get 248 or 249, 23% get 250 or 251 and 7% get 252.
        int colour = first + (level < 70   ? rnd.below(2)
                              : level < 93 ? 2 + rnd.below(2)
                                           : last - first);
        if (colour > last) {
            colour = last;
        }
        // Tested after the random draws, so changing the box doesn't shift the stars that follow.
        if (keep_out.contains(x, y)) {
            continue;
        }
        putpixel(bmp, x, y, colour);
        // The strict row test keeps the arms within top..bottom; at the side edges getpixel
        // returns -1, so no arm is drawn there.
        if (colour == last && last > first && y > top && y < bottom) {
            int arm = first + 1;
            for (int d : {-1, 1}) {
                if (getpixel(bmp, x + d, y) == 0) {
                    putpixel(bmp, x + d, y, arm);
                }
                if (getpixel(bmp, x, y + d) == 0) {
                    putpixel(bmp, x, y + d, arm);
                }
            }
        }
    }
}

void stamp_grid(BITMAP *bmp, const Grid &grid, int x, int y, int scale_x, int scale_y)
{
    for (int gy = 0; gy < grid.h; gy++) {
        for (int gx = 0; gx < grid.w; gx++) {
            int c = grid.at(gx, gy);
            if (c != 0) {
                // rectfill includes both corners, hence the -1.
                rectfill(bmp, x + gx * scale_x, y + gy * scale_y, x + gx * scale_x + scale_x - 1,
                         y + gy * scale_y + scale_y - 1, c);
            }
        }
    }
}

void shaded_disc(BITMAP *bmp, int cx, int cy, int r, int first, int last, double light_x,
                 double light_y)
{
    const double len = std::sqrt(light_x * light_x + light_y * light_y);
    const int steps = last - first;
    for (int y = -r; y <= r; y++) {
        for (int x = -r; x <= r; x++) {
            double d2 = static_cast<double>(x * x + y * y);
            if (d2 > static_cast<double>(r) * r) {
                continue;
            }
            double z = std::sqrt(static_cast<double>(r) * r - d2);
            // Dividing by r * len makes the light's length irrelevant. The centre gets 0.45, the
            // rim facing the light 0.8, and the far rim goes negative and is clamped to 0.
            double lit = (x * light_x + y * light_y) / (r * len) * 0.8 + z / r * 0.45;
            lit = std::clamp(lit, 0.0, 1.0);
            putpixel(bmp, cx + x, cy + y, first + dithered_step(lit, steps, x, y));
        }
    }
}

double dither(int x, int y)
{
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The mask also wraps negative offsets from shaded_disc: -1 & 3 is 3.
    return bayer[y & 3][x & 3] / 16.0 - 0.5;
}

double depth_below_limb(int x, int y, int crest, double radius)
{
    double dx = x - PICTURE_W / 2.0;
    // A parabola stands in for the circle: with radius 420, column 0 has dx = -160 and its horizon
    // sits about 30.5 rows below the crest.
    double horizon = crest + dx * dx / (2.0 * radius);
    return y - horizon;
}

int dithered_step(double t, int steps, int x, int y)
{
    // For t * steps = 1.8, 4 of every 16 pixels round to 1 and 12 to 2. The clamp is needed even
    // at t = 0, where an offset of -0.5 rounds to -1.
    return std::clamp(static_cast<int>(std::lround(t * steps + dither(x, y))), 0, steps);
}

void save_picture(const std::string &path, BITMAP *bmp, const Palette &palette)
{
    PALETTE pal;
    for (int i = 0; i < 256; i++) {
        pal[i].r = static_cast<unsigned char>(palette[i].r);
        pal[i].g = static_cast<unsigned char>(palette[i].g);
        pal[i].b = static_cast<unsigned char>(palette[i].b);
        pal[i].filler = 0;
    }
    if (save_bmp(path.c_str(), bmp, pal) != 0) {
        fail("cannot write " + path);
    }
}

const Grid &grid_named(const std::map<std::string, Grid> &grids, const std::string &name)
{
    auto found = grids.find(name);
    if (found == grids.end()) {
        fail("no grid named " + name + " in the art files");
    }
    // The reference points into the caller's map, so it lasts only as long as that entry.
    return found->second;
}

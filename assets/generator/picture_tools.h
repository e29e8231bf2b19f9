// Small drawing helpers shared by the title and victory pictures: a repeatable random
// source, starfields, glows, and stamping art grids onto Allegro memory bitmaps.
#pragma once

#include "art_text.h"

#include <allegro.h>

#include <cstdint>
#include <string>

struct Random {
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed) {}
    int below(int bound)
    {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<uint32_t>(bound));
    }
};

// Scatters stars of colours first..last over rows top..bottom, keeping out of the
// box (keep_x0, keep_y0)-(keep_x1, keep_y1), where text is drawn.
struct Box {
    int x0, y0, x1, y1;
    bool contains(int x, int y) const
    {
        return x >= x0 && x <= x1 && y >= y0 && y <= y1;
    }
};
void scatter_stars(BITMAP *bmp, Random &rnd, int count, int first, int last, int top, int bottom,
                   Box keep_out);

// Draws a grid's non-zero pixels at (x, y), each as a scale_x by scale_y block.
void stamp_grid(BITMAP *bmp, const Grid &grid, int x, int y, int scale_x = 1, int scale_y = 1);

// A sphere lit from one side: colours first..last from the shadowed to the lit limb.
void shaded_disc(BITMAP *bmp, int cx, int cy, int r, int first, int last, double light_x,
                 double light_y);

// Ordered (4x4 Bayer) dither: an offset in -0.5..0.44 to add to a shade before rounding.
double dither(int x, int y);

// The step 0..steps of a ramp for a brightness t of 0..1 at pixel (x, y), dithered so
// that bands between neighbouring palette entries come out soft.
int dithered_step(double t, int steps, int x, int y);

// How far (x, y) lies below the limb of a planet of the given radius whose horizon
// crests at row crest in the middle of the picture; negative above it.
double depth_below_limb(int x, int y, int crest, double radius);

void save_picture(const std::string &path, BITMAP *bmp, const Palette &palette);

// Looks up a grid by name or stops the build.
const Grid &grid_named(const std::map<std::string, Grid> &grids, const std::string &name);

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

void save_picture(const std::string &path, BITMAP *bmp, const Palette &palette);

// Looks up a grid by name or stops the build.
const Grid &grid_named(const std::map<std::string, Grid> &grids, const std::string &name);

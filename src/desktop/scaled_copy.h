// Bringing an enlarged copy of the 320x240 picture up to date: only the rows
// and columns that changed since the last copy are written, each pixel as a
// k-by-k block of its index's pixel on the target.
#pragma once

#include <allegro.h>

#include <cstdint>

#include "desktop/index_sets.h"

// Rows of the picture enlarged at once in the strip: it holds this many
// enlarged rows, so it stays small beside a screen of any size.
constexpr int STRIP_ROWS = 8;

// Where the enlarged picture goes: `scale` times larger, its top-left corner
// at (left, top) of `target`. `strip` is a memory bitmap of the target's
// depth, at least the enlarged picture's width and STRIP_ROWS * scale high,
// where rows are enlarged before they are copied. `pixels` gives the
// target's pixel for each index (the index itself on an 8-bit target).
struct ScaledTarget {
    BITMAP *target;
    BITMAP *strip;
    int scale;
    int left;
    int top;
    const uint32_t *pixels;
};

// What the target shows, at 1x: the 8-bit picture, and the indices each of
// its rows holds.
struct ShownPicture {
    BITMAP *picture;
    IndexSet *rows;
};

// Writes rows [first_row, end_row) of `picture` that differ from the shown
// picture, only their changed columns, enlarged, and copies them into it, so
// that it holds what the target shows. Both pictures are 8-bit memory
// bitmaps of one size.
void copy_changed_rows(const ScaledTarget &to, BITMAP *picture, const ShownPicture &shown,
                       int first_row, int end_row);

// Writes the whole of `picture`, enlarged, and copies it into the shown picture.
void copy_whole_picture(const ScaledTarget &to, BITMAP *picture, const ShownPicture &shown);

// Writes again, whole, exactly the shown rows that hold an index of `changed`
// (after the target's pixels for those indices changed). Returns how many.
int copy_rows_holding(const ScaledTarget &to, const ShownPicture &shown, const IndexSet &changed);

// Bringing an enlarged copy of the 320x240 picture up to date: only the rows
// and columns that changed since the last copy are written, each pixel as a
// k-by-k block of its own colour.
#pragma once

#include <allegro.h>

// Where the enlarged picture goes: `scale` times larger, its top-left corner
// at (left, top) of `target`. `strip` is a memory bitmap of at least the
// enlarged picture's size, where rows are enlarged before they are copied.
struct ScaledTarget {
    BITMAP *target;
    BITMAP *strip;
    int scale;
    int left;
    int top;
};

// Writes rows [first_row, end_row) of `picture` that differ from `shown`,
// only their changed columns, enlarged, and copies them into `shown`, so
// that `shown` holds what the target shows. Both pictures are 8-bit memory
// bitmaps of one size.
void copy_changed_rows(const ScaledTarget &to, BITMAP *picture, BITMAP *shown, int first_row,
                       int end_row);

// Writes the whole of `picture`, enlarged, and copies it into `shown`.
void copy_whole_picture(const ScaledTarget &to, BITMAP *picture, BITMAP *shown);

// Sets of palette indices: those a row of the picture holds, and those whose
// colour a palette change alters. A palette change re-presents only the rows
// whose set meets the changed one.
#pragma once

#include <allegro.h>

#include <cstdint>

struct IndexSet {
    uint64_t bits[PAL_SIZE / 64];
};

// The indices among `width` pixels of a row.
IndexSet indices_of_row(const uint8_t *row, int width);

// The indices whose colour differs between two palettes.
IndexSet changed_indices(const PALETTE before, const PALETTE after);

bool sets_meet(const IndexSet &a, const IndexSet &b);

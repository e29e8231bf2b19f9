// Index sets as 256 bits, four words: a row's set is made as the row is
// copied, so a palette change finds its rows without reading the picture.
#include "desktop/index_sets.h"

namespace
{

void add_index(IndexSet &set, int n)
{
    set.bits[n >> 6] |= uint64_t{1} << (n & 63);
}

} // namespace

IndexSet indices_of_row(const uint8_t *row, int width)
{
    IndexSet set{};
    for (int x = 0; x < width; ++x) {
        add_index(set, row[x]);
    }
    return set;
}

IndexSet changed_indices(const PALETTE before, const PALETTE after)
{
    IndexSet set{};
    for (int n = 0; n < PAL_SIZE; ++n) {
        if (before[n].r != after[n].r || before[n].g != after[n].g || before[n].b != after[n].b) {
            add_index(set, n);
        }
    }
    return set;
}

bool sets_meet(const IndexSet &a, const IndexSet &b)
{
    for (int w = 0; w < PAL_SIZE / 64; ++w) {
        if ((a.bits[w] & b.bits[w]) != 0) {
            return true;
        }
    }
    return false;
}

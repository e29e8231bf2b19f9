// Enlarged copies of changed rows. Sending pixels to the X server is what
// costs at a large scale, so a frame sends only the bands of rows that
// changed, each band cut down to the columns that changed in it.
#include "app/scaled_copy.h"

#include <algorithm>
#include <cstring>

namespace
{

// Unchanged rows between two changed ones are sent with them when fewer than
// this many: one larger rectangle costs less than two requests.
constexpr int BAND_GAP = 4;

// Enlarges columns [x, x + w) of rows [y, y + h) of `picture` into the strip
// and sends that rectangle to the target.
void write_enlarged(const ScaledTarget &to, BITMAP *picture, int x, int y, int w, int h)
{
    const int k = to.scale;
    for (int row = y; row < y + h; ++row) {
        const uint8_t *from = picture->line[row] + x;
        uint8_t *first = to.strip->line[row * k] + x * k;
        uint8_t *out = first;
        for (int column = 0; column < w; ++column) {
            std::memset(out, from[column], static_cast<size_t>(k));
            out += k;
        }
        for (int copy = 1; copy < k; ++copy) {
            std::memcpy(to.strip->line[row * k + copy] + x * k, first, static_cast<size_t>(w) * k);
        }
    }
    blit(to.strip, to.target, x * k, y * k, to.left + x * k, to.top + y * k, w * k, h * k);
}

// The first and last columns where two rows differ; false when they are equal.
bool changed_columns(const uint8_t *a, const uint8_t *b, int width, int &first, int &last)
{
    if (std::memcmp(a, b, static_cast<size_t>(width)) == 0) {
        return false;
    }
    first = 0;
    while (a[first] == b[first]) {
        ++first;
    }
    last = width - 1;
    while (a[last] == b[last]) {
        --last;
    }
    return true;
}

} // namespace

void copy_changed_rows(const ScaledTarget &to, BITMAP *picture, BITMAP *shown, int first_row,
                       int end_row)
{
    const int width = picture->w;
    int row = first_row;
    while (row < end_row) {
        int left = 0;
        int right = 0;
        if (!changed_columns(picture->line[row], shown->line[row], width, left, right)) {
            ++row;
            continue;
        }
        // The band grows while changed rows follow within BAND_GAP rows.
        const int band_top = row;
        int band_end = row + 1;
        for (int next = band_end; next < end_row && next < band_end + BAND_GAP; ++next) {
            int first = 0;
            int last = 0;
            if (changed_columns(picture->line[next], shown->line[next], width, first, last)) {
                left = std::min(left, first);
                right = std::max(right, last);
                band_end = next + 1;
            }
        }
        const int w = right - left + 1;
        for (int r = band_top; r < band_end; ++r) {
            std::memcpy(shown->line[r] + left, picture->line[r] + left, static_cast<size_t>(w));
        }
        write_enlarged(to, shown, left, band_top, w, band_end - band_top);
        row = band_end;
    }
}

void copy_whole_picture(const ScaledTarget &to, BITMAP *picture, BITMAP *shown)
{
    if (picture != shown) {
        blit(picture, shown, 0, 0, 0, 0, picture->w, picture->h);
    }
    write_enlarged(to, shown, 0, 0, shown->w, shown->h);
}

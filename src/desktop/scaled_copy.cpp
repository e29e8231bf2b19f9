// Enlarged copies of changed rows. Sending pixels to the X server is what
// costs at a large scale, so a frame sends only the bands of rows that
// changed, each band cut down to the columns that changed in it, and a
// palette change sends only the rows that hold a changed index.
#include "desktop/scaled_copy.h"

#include <algorithm>
#include <cstring>

namespace
{

// Unchanged rows between two changed ones are sent with them when fewer than
// this many: one larger rectangle costs less than two requests.
constexpr int BAND_GAP = 4;

// One pixel of each of `w` indices, `k` times over, in the target's format.
template <typename Pixel>
void widen_row(uint8_t *out, const uint8_t *from, int w, int k, const uint32_t *pixels)
{
    for (int column = 0; column < w; ++column) {
        const Pixel value = static_cast<Pixel>(pixels[from[column]]);
        for (int copy = 0; copy < k; ++copy) {
            std::memcpy(out, &value, sizeof value);
            out += sizeof value;
        }
    }
}

// Three bytes a pixel, lowest first, as the library keeps a 24-bit bitmap.
void widen_row_24(uint8_t *out, const uint8_t *from, int w, int k, const uint32_t *pixels)
{
    for (int column = 0; column < w; ++column) {
        const uint32_t value = pixels[from[column]];
        for (int copy = 0; copy < k; ++copy) {
            out[0] = static_cast<uint8_t>(value);
            out[1] = static_cast<uint8_t>(value >> 8);
            out[2] = static_cast<uint8_t>(value >> 16);
            out += 3;
        }
    }
}

void widen_row_8(uint8_t *out, const uint8_t *from, int w, int k, const uint32_t *pixels)
{
    for (int column = 0; column < w; ++column) {
        std::memset(out, static_cast<int>(pixels[from[column]]), static_cast<size_t>(k));
        out += k;
    }
}

// Enlarges columns [x, x + w) of rows [y, y + h) of `picture` into the strip,
// STRIP_ROWS rows at a time, and sends each part to the target.
void write_enlarged(const ScaledTarget &to, BITMAP *picture, int x, int y, int w, int h)
{
    const int k = to.scale;
    const int bytes = (bitmap_color_depth(to.strip) + 7) / 8;
    for (int part = y; part < y + h; part += STRIP_ROWS) {
        const int rows = std::min(STRIP_ROWS, y + h - part);
        for (int row = 0; row < rows; ++row) {
            const uint8_t *from = picture->line[part + row] + x;
            uint8_t *first = to.strip->line[row * k] + x * k * bytes;
            switch (bytes) {
            case 1:
                widen_row_8(first, from, w, k, to.pixels);
                break;
            case 2:
                widen_row<uint16_t>(first, from, w, k, to.pixels);
                break;
            case 3:
                widen_row_24(first, from, w, k, to.pixels);
                break;
            default:
                widen_row<uint32_t>(first, from, w, k, to.pixels);
                break;
            }
            for (int copy = 1; copy < k; ++copy) {
                std::memcpy(to.strip->line[row * k + copy] + x * k * bytes, first,
                            static_cast<size_t>(w) * k * bytes);
            }
        }
        blit(to.strip, to.target, x * k, 0, to.left + x * k, to.top + part * k, w * k, rows * k);
    }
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

void copy_changed_rows(const ScaledTarget &to, BITMAP *picture, const ShownPicture &shown,
                       int first_row, int end_row)
{
    const int width = picture->w;
    BITMAP *held = shown.picture;
    int row = first_row;
    while (row < end_row) {
        int left = 0;
        int right = 0;
        if (!changed_columns(picture->line[row], held->line[row], width, left, right)) {
            ++row;
            continue;
        }
        // The band grows while changed rows follow within BAND_GAP rows.
        const int band_top = row;
        int band_end = row + 1;
        for (int next = band_end; next < end_row && next < band_end + BAND_GAP; ++next) {
            int first = 0;
            int last = 0;
            if (changed_columns(picture->line[next], held->line[next], width, first, last)) {
                left = std::min(left, first);
                right = std::max(right, last);
                band_end = next + 1;
            }
        }
        const int w = right - left + 1;
        for (int r = band_top; r < band_end; ++r) {
            std::memcpy(held->line[r] + left, picture->line[r] + left, static_cast<size_t>(w));
            shown.rows[r] = indices_of_row(held->line[r], width);
        }
        write_enlarged(to, held, left, band_top, w, band_end - band_top);
        row = band_end;
    }
}

void copy_whole_picture(const ScaledTarget &to, BITMAP *picture, const ShownPicture &shown)
{
    BITMAP *held = shown.picture;
    if (picture != held) {
        blit(picture, held, 0, 0, 0, 0, picture->w, picture->h);
    }
    for (int r = 0; r < held->h; ++r) {
        shown.rows[r] = indices_of_row(held->line[r], held->w);
    }
    write_enlarged(to, held, 0, 0, held->w, held->h);
}

int copy_rows_holding(const ScaledTarget &to, const ShownPicture &shown, const IndexSet &changed)
{
    BITMAP *held = shown.picture;
    int sent = 0;
    int row = 0;
    while (row < held->h) {
        if (!sets_meet(shown.rows[row], changed)) {
            ++row;
            continue;
        }
        int end = row + 1;
        while (end < held->h && sets_meet(shown.rows[end], changed)) {
            ++end;
        }
        write_enlarged(to, held, 0, row, held->w, end - row);
        sent += end - row;
        row = end;
    }
    return sent;
}

// Reads a BMP header and, for run-length data, plays the runs through without
// drawing them, so that only pictures the loader can read safely reach it.
#include "file_guards/picture_check.h"

#include <vector>

#include "file_guards/memory_packfile.h"
#include "file_guards/whole_file.h"

namespace
{

// A 320x240 picture in 24 bits with its headers is well under a megabyte.
constexpr size_t SIZE_LIMIT = size_t{4} << 20;
constexpr size_t FILE_HEADER_BYTES = 14;
constexpr uint32_t INFO_HEADER_BYTES = 40; // the Windows header the loader reads
constexpr uint32_t UNCOMPRESSED = 0;
constexpr uint32_t RUN_LENGTH_8 = 1;

uint32_t get16(const uint8_t *at)
{
    return uint32_t{at[0]} | uint32_t{at[1]} << 8;
}

uint32_t get32(const uint8_t *at)
{
    return get16(at) | get16(at + 2) << 16;
}

// Plays an 8-bit run-length stream through on a width x height grid. Every
// run and every literal stretch must end within its row, every row written
// must exist, and the stream must end with its end-of-picture mark.
bool runs_inside(const uint8_t *at, size_t size, uint32_t width, uint32_t height)
{
    uint64_t x = 0;
    uint64_t y = 0;
    size_t pos = 0;
    while (pos + 2 <= size) {
        const uint32_t count = at[pos];
        const uint32_t value = at[pos + 1];
        pos += 2;
        if (count > 0) {
            if (y >= height || x + count > width) {
                return false;
            }
            x += count;
        } else if (value == 0) { // end of row
            x = 0;
            ++y;
        } else if (value == 1) { // end of picture
            return true;
        } else if (value == 2) { // skip right and up
            if (pos + 2 > size) {
                return false;
            }
            x += at[pos];
            y += at[pos + 1];
            pos += 2;
            if (x > width || y >= height) {
                return false;
            }
        } else { // `value` literal pixels, padded to an even length
            const size_t stored = value + (value & 1);
            if (y >= height || x + value > width || pos + stored > size) {
                return false;
            }
            x += value;
            pos += stored;
        }
    }
    return false;
}

} // namespace

bool picture_bytes_loadable(const uint8_t *bytes, size_t size, int width, int height)
{
    if (bytes == nullptr || width <= 0 || height <= 0 ||
        size < FILE_HEADER_BYTES + INFO_HEADER_BYTES || bytes[0] != 'B' || bytes[1] != 'M') {
        return false;
    }
    const uint32_t pixels_at = get32(bytes + 10);
    const uint8_t *info = bytes + FILE_HEADER_BYTES;
    const uint32_t info_size = get32(info);
    const auto file_width = static_cast<int32_t>(get32(info + 4));
    const auto file_height = static_cast<int32_t>(get32(info + 8));
    const uint32_t bits = get16(info + 14);
    const uint32_t compression = get32(info + 16);
    // The loader sizes its bitmap by these two words; nothing else is sized
    // as the caller needs, so nothing else is read.
    // The loader reads bottom-up pictures only.
    if (info_size != INFO_HEADER_BYTES || file_width != width || file_height != height ||
        pixels_at < FILE_HEADER_BYTES + INFO_HEADER_BYTES || pixels_at > size) {
        return false;
    }
    const uint8_t *pixels = bytes + pixels_at;
    const size_t pixel_bytes = size - pixels_at;
    if (compression == UNCOMPRESSED && (bits == 8 || bits == 24)) {
        const uint64_t row_bytes = (uint64_t{bits} * static_cast<uint32_t>(width) + 31) / 32 * 4;
        return row_bytes * static_cast<uint32_t>(height) <= pixel_bytes;
    }
    if (compression == RUN_LENGTH_8 && bits == 8) {
        return runs_inside(pixels, pixel_bytes, static_cast<uint32_t>(width),
                           static_cast<uint32_t>(height));
    }
    return false;
}

BITMAP *load_checked_picture_bytes(const uint8_t *bytes, size_t size, int width, int height,
                                   PictureKind kind, RGB *palette)
{
    constexpr size_t BITS_AT = FILE_HEADER_BYTES + 14;
    if (!picture_bytes_loadable(bytes, size, width, height) ||
        (kind == EIGHT_BIT_PICTURE && get16(bytes + BITS_AT) != 8)) {
        return nullptr;
    }
    PACKFILE *file = open_memory_reading(bytes, size);
    if (file == nullptr) {
        return nullptr;
    }
    BITMAP *picture = load_bmp_pf(file, palette);
    pack_fclose(file);
    if (picture != nullptr &&
        (picture->w != width || picture->h != height || bitmap_color_depth(picture) != 8)) {
        destroy_bitmap(picture);
        return nullptr;
    }
    return picture;
}

BITMAP *load_checked_picture(const char *name, int width, int height, PictureKind kind,
                             RGB *palette)
{
    std::vector<uint8_t> bytes;
    if (!read_whole_file(name, SIZE_LIMIT, bytes)) {
        return nullptr;
    }
    return load_checked_picture_bytes(bytes.data(), bytes.size(), width, height, kind, palette);
}

// A look at a BMP picture before the library loads it. The library's BMP
// loader sizes the picture by the header's word and decodes run-length data
// without watching the picture's edges: a damaged header or stream makes it
// write past the bitmap. The game only loads pictures that pass, from the
// very bytes that passed.
#pragma once

#include <allegro.h>

#include <cstddef>
#include <cstdint>

// True when the bytes are a bottom-up Windows BMP of exactly width x height
// pixels, 8 bits (uncompressed or run-length encoded) or 24 bits
// (uncompressed), with all its pixels there and every run inside the picture.
// Safe on any input.
bool picture_bytes_loadable(const uint8_t *bytes, size_t size, int width, int height);

// Which pictures a caller takes: any that passes (the title and victory
// pictures, which the library turns into palette indices), or only those
// that hold palette indices as they are (the saved play field, which a
// 24-bit picture would only approximate).
enum PictureKind { ANY_PICTURE, EIGHT_BIT_PICTURE };

// Reads the file `name` once and, when its bytes pass the check, loads the
// picture from those bytes. Returns a width x height 8-bit bitmap for the
// caller to destroy, with its colours in `palette` when that is not null; or
// null, with `palette` as the library left it, for a missing, damaged or
// unsuitable file.
BITMAP *load_checked_picture(const char *name, int width, int height, PictureKind kind,
                             RGB *palette);

// The same on bytes already in memory.
BITMAP *load_checked_picture_bytes(const uint8_t *bytes, size_t size, int width, int height,
                                   PictureKind kind, RGB *palette);

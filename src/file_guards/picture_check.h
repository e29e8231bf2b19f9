// A look at a BMP picture before the library loads it. The library's BMP
// loader sizes the picture by the header's word and decodes run-length data
// without watching the picture's edges: a damaged header or stream makes it
// write past the bitmap. The full-screen pages only load pictures that pass.
#pragma once

#include <cstddef>
#include <cstdint>

// Called before loading "title.bmp" and "wongame.bmp": true when the file is
// a bottom-up Windows BMP of exactly width x height pixels, 8 bits
// (uncompressed or run-length encoded) or 24 bits (uncompressed), with all its
// pixels there and every run inside the picture.
bool picture_loadable(const char *name, int width, int height);

// The same check on the bytes of a file. Safe on any input.
bool picture_bytes_loadable(const uint8_t *bytes, size_t size, int width, int height);

// The same for a picture that must hold palette indices as they are: the
// saved play field, which a 24-bit picture would only approximate.
bool eight_bit_picture_loadable(const char *name, int width, int height);

// The library's file streams over memory: a picture is loaded from the very
// bytes that were checked, and written into memory so that it reaches the
// disk through the safe replacement like any other file.
#pragma once

#include <allegro.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// A stream reading `size` bytes at `bytes`, which must outlive it. Closed with
// pack_fclose. Null when the library has no memory for it.
PACKFILE *open_memory_reading(const uint8_t *bytes, size_t size);

// A stream appending everything written to it to `bytes`, which must outlive
// it. Closed with pack_fclose. Null when the library has no memory for it.
PACKFILE *open_memory_writing(std::vector<uint8_t> &bytes);

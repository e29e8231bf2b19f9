// Shared by the fuzz targets: the library started without a display, in a
// private folder holding the game's data files, with a back buffer, the
// palette, the font and the sprites loaded as at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Called once from LLVMFuzzerInitialize.
void start_fuzz_game();

// Replaces a file in the private folder with exactly these bytes.
void write_fuzz_file(const char *name, const uint8_t *data, size_t size);

// Stops the run (a crash the fuzzer reports) when the back buffer is not a
// 320x240 8-bit bitmap.
void require_valid_back_buffer();

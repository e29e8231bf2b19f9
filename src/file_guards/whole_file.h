// Reads a small file whole into memory, for the checks that look at a data
// file before the library's loader is trusted with it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "file_guards/plain_file.h"

// True when the file is a plain file that could be opened and held no more
// than `limit` bytes; `bytes` then holds all of it. Otherwise errno says why
// (ENOENT for a missing file).
inline bool read_whole_file(const char *name, size_t limit, std::vector<uint8_t> &bytes)
{
    bytes.clear();
    FILE *file = open_plain_stream(name, limit);
    if (file == nullptr) {
        return false;
    }
    uint8_t chunk[4096];
    size_t got = 0;
    bool fits = true;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (bytes.size() + got > limit) {
            fits = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return fits && !failed;
}

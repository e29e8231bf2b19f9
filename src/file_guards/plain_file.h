// Opening a file the game reads: only a plain file of a sane size is read.
// A FIFO, a device or a folder standing in a file's place would make the game
// wait or spin for ever, so it counts as a damaged file instead.
#pragma once

#include <cstddef>
#include <cstdio>

// Opens `name` (through its links) for reading without waiting on it. Returns
// the descriptor, or -1 with errno set: ENOENT for a missing file, EINVAL for
// anything that is not a plain file, EFBIG for a file larger than `limit`.
int open_plain_file(const char *name, size_t limit);

// The same as a stream, for the readers that read with stdio; nullptr and
// errno as above.
FILE *open_plain_stream(const char *name, size_t limit);

// True when the open descriptor is a plain file of at most `limit` bytes;
// otherwise false with errno EINVAL or EFBIG.
bool descriptor_is_plain_file(int descriptor, size_t limit);

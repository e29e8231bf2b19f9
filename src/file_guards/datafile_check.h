// A look at a datafile before the library loads it. The library's datafile
// loader trusts the counts and sizes in the file: a truncated or damaged one
// makes it call through a null pointer or corrupt the heap, so start-up only
// hands it files whose every object lies whole within the file.
#pragma once

#include <cstddef>
#include <cstdint>

// Called by start-up before loading "font.dat" and "sprites.dat": true when
// the file is a datafile, compressed or not, whose objects, properties, nested
// datafiles, bitmaps, fonts, run-length sprites, samples and MIDI pieces all
// hold the data their headers declare. Objects of other kinds (palettes,
// animations, anything else) are blocks of bytes the library copies whole.
// Files no tool of the library writes are refused too where the library would
// stall or misread them: an object with a flood of properties, or deeper
// run-length codes longer than the library's writer makes.
bool datafile_loadable(const char *name);

// The most properties one object may carry.
constexpr int DATAFILE_MOST_PROPERTIES = 256;

// The same check on the bytes of a file. Safe on any input.
bool datafile_bytes_loadable(const uint8_t *bytes, size_t size);

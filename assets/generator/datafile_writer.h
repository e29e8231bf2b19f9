// Writes Allegro 4 datafiles (uncompressed) holding 8-bit bitmaps or one mono font,
// since the packaged Allegro on our build machines comes without its dat tool.
#pragma once

#include "art_text.h"

#include <string>
#include <vector>

// Each grid becomes one 8-bit bitmap object, in order, named by its NAME property.
void write_bitmap_datafile(const std::string &path, const std::vector<const Grid *> &bitmaps);

// One mono font covering the consecutive codes first..first + glyphs.size() - 1.
// A glyph pixel is ink when it is not 0.
void write_font_datafile(const std::string &path, int first, const std::vector<Grid> &glyphs);

// Builds the game's palette file and its two datafiles (sprites, font) from the art grids.
#pragma once

#include "art_text.h"

#include <string>
#include <vector>

// The sprite names in datafile order: object i of sprites.dat is SPRITE_ORDER[i].
const std::vector<std::string> &sprite_order();

// The font's glyphs for codes 32..126, read from font.txt.
std::vector<Grid> font_glyphs(const std::map<std::string, Grid> &grids);

void write_palette_file(const std::string &path, const Palette &palette);
void write_sprites(const std::string &path, const std::map<std::string, Grid> &grids);
void write_font(const std::string &path, const std::vector<Grid> &glyphs);

constexpr int FONT_FIRST = 32;
constexpr int FONT_LAST = 126;
constexpr int FONT_HEIGHT = 10;

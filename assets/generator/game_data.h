// Builds the game's palette file and its two datafiles (sprites, font) from the art grids.
#pragma once

#include "art_text.h"

#include "app/sprite_table.h"

#include <string>
#include <vector>

// The grid a row of the sprite table is drawn from; stops the build if the art lacks it.
const Grid &sprite_grid(const std::map<std::string, Grid> &grids, const SpriteObject &row);

// The font's glyphs for codes 32..126, read from font.txt.
std::vector<Grid> font_glyphs(const std::map<std::string, Grid> &grids);

void write_palette_file(const std::string &path, const Palette &palette);
void write_sprites(const std::string &path, const std::map<std::string, Grid> &grids);
void write_font(const std::string &path, const std::vector<Grid> &glyphs);

constexpr int FONT_FIRST = 32;
constexpr int FONT_LAST = 126;
constexpr int FONT_HEIGHT = 10;

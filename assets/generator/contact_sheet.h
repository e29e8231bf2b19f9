// A PNG review sheet of everything the generator draws: sprites at 4x, the two
// pictures, the font, and the sounds' waves.
#pragma once

#include "art_text.h"

#include <map>
#include <string>
#include <vector>

void write_contact_sheet(const std::string &path, const Palette &palette,
                         const std::map<std::string, Grid> &grids, const std::vector<Grid> &glyphs,
                         const Palette &title_palette, const Palette &victory_palette);

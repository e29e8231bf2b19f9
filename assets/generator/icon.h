// The desktop icon: one of the game's own sprites, scaled up by whole pixels and
// centred on a transparent square, written as a PNG for the icon theme.
#pragma once

#include "art_text.h"

#include <map>
#include <string>

// Writes the icon as a size x size RGBA PNG; stops the build when the sprite
// cannot fit that size even at its own scale.
void write_icon(const std::string &path, int size, const std::map<std::string, Grid> &grids,
                const Palette &palette);

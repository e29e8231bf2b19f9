// The desktop icon: one of the game's own sprites, scaled up by whole pixels and
// centred on a transparent square, written as a PNG for the icon theme and as
// a C++ header of pixels for the window the game opens.
#pragma once

#include "art_text.h"

#include <map>
#include <string>

// Writes the icon as a size x size RGBA PNG; stops the build when the sprite
// cannot fit that size even at its own scale.
void write_icon(const std::string &path, int size, const std::map<std::string, Grid> &grids,
                const Palette &palette);

// Writes the same icon as a header declaring ICON_SIZE and ICON_ARGB, the
// pixels as a window manager takes them (alpha, red, green, blue).
void write_icon_header(const std::string &path, int size, const std::map<std::string, Grid> &grids,
                       const Palette &palette);

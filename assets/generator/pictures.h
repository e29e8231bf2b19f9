// The two full-screen pictures, each saved as a 320x240 8-bit BMP with its own palette.
#pragma once

#include "art_text.h"
#include "desktop/picture_size.h"

#include <map>
#include <string>

#include <allegro.h>

// Draw the pictures on new 8-bit memory bitmaps (the caller destroys them).
BITMAP *draw_title_picture(const std::map<std::string, Grid> &grids);
BITMAP *draw_victory_picture(const std::map<std::string, Grid> &grids);

void write_title_picture(const std::string &path, const std::map<std::string, Grid> &grids,
                         const Palette &palette);
void write_victory_picture(const std::string &path, const std::map<std::string, Grid> &grids,
                           const Palette &palette);

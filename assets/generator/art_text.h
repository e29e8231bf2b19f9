// Reads the game's art sources: text grids of palette indices (sprites, glyphs,
// logo letters) and the palette table. Formats are described in assets/art/README.md.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Grid {
    std::string name;
    int w = 0;
    int h = 0;
    std::vector<uint8_t> pixels; // row-major palette indices, 0 = transparent

    int at(int x, int y) const
    {
        return pixels[static_cast<size_t>(y * w + x)];
    }
};

// One palette entry, components 0..63 as the game's palette file stores them.
struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};
using Palette = std::array<Rgb, 256>;

// Reads every grid of one art file. Grids start with "sprite NAME" or
// "glyph C"; "colours: c=index ..." sets the legend for the grids after it.
// Glyph grids are named "glyph:<code>". Exits with a message on any fault,
// since a broken art file must stop the build rather than ship wrong data.
std::vector<Grid> read_grid_file(const std::string &path);

// Reads all grids of several files into one table by name (names are unique).
std::map<std::string, Grid> read_grid_files(const std::vector<std::string> &paths);

// Reads "set I R G B" and "ramp A B R1 G1 B1 R2 G2 B2" lines over a starting
// palette; entries the file does not name keep the starting palette's colours.
Palette read_palette_file(const std::string &path, const Palette &base = Palette{});

[[noreturn]] void fail(const std::string &message);

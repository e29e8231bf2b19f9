// Checks the art against what the game relies on (sizes, order, colours) while
// writing quasmoor.pal, sprites.dat and font.dat.

#include "game_data.h"

#include "datafile_writer.h"

#include <cstdio>

// Checks the art grids against the sprite table and the font range, then passes them to the
// datafile writers. Sprites are looked up by name but written in table order, so a row's place in
// the table decides its object number in the file. All size checks run before sprites.dat is
// opened, so art that fails them does not overwrite an existing one. The glyphs are built once by
// font_glyphs, and its result, spacing included, is what write_font expects.
const Grid &sprite_grid(const std::map<std::string, Grid> &grids, const SpriteObject &row)
{
    auto found = grids.find(row.name);
    if (found == grids.end()) {
        fail(std::string("no sprite named ") + row.name + " in the art files");
    }
    return found->second;
}

void write_palette_file(const std::string &path, const Palette &palette)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        fail("cannot write " + path);
    }
    for (const Rgb &c : palette) {
        // Each entry takes four bytes with the last one zero, so the 256 entries make a file of
        // 1024 bytes.
        const unsigned char entry[4] = {static_cast<unsigned char>(c.r),
                                        static_cast<unsigned char>(c.g),
                                        static_cast<unsigned char>(c.b), 0};
        std::fwrite(entry, 1, 4, f);
    }
    // Buffered entries may be written only on closing, so a full disk can first show up here.
    if (std::fclose(f) != 0) {
        fail("cannot write " + path);
    }
}

void write_sprites(const std::string &path, const std::map<std::string, Grid> &grids)
{
    // The pointers refer to grids inside the map, which must stay unchanged until the datafile is
    // written.
    std::vector<const Grid *> objects;
    for (const SpriteObject &row : SPRITE_OBJECTS) {
        const Grid &grid = sprite_grid(grids, row);
        // The box limits are inclusive on both sides.
        if (grid.w < row.min_w || grid.w > row.max_w || grid.h < row.min_h || grid.h > row.max_h) {
            fail(grid.name + " is " + std::to_string(grid.w) + "x" + std::to_string(grid.h) +
                 ", outside its box");
        }
        objects.push_back(&grid);
    }
    // Both frames of an alien kind are drawn in the box of frame 0, and digits share one box.
    for (int kind = 0; kind < ALIEN_KINDS; kind++) {
        const Grid &a = grids.at("alien_" + std::to_string(kind) + "_0");
        const Grid &b = grids.at("alien_" + std::to_string(kind) + "_1");
        if (a.w != b.w || a.h != b.h) {
            fail(a.name + " and " + b.name + " differ in size");
        }
    }
    const Grid &blank = grids.at("digit_blank");
    for (int digit = 0; digit < 10; digit++) {
        const Grid &d = grids.at("digit_" + std::to_string(digit));
        if (d.w != blank.w || d.h != blank.h) {
            fail(d.name + " differs in size from digit_blank");
        }
    }
    write_bitmap_datafile(path, objects);
}

std::vector<Grid> font_glyphs(const std::map<std::string, Grid> &grids)
{
    std::vector<Grid> glyphs;
    for (int code = FONT_FIRST; code <= FONT_LAST; code++) {
        // The key must match what the art parser builds for a glyph header, for example "glyph:65"
        // for A.
        auto found = grids.find("glyph:" + std::to_string(code));
        if (found == grids.end()) {
            fail("font.txt has no glyph for character " + std::to_string(code));
        }
        if (found->second.h != FONT_HEIGHT) {
            fail("glyph " + std::to_string(code) + " is not " + std::to_string(FONT_HEIGHT) +
                 " rows high");
        }
        // The art holds only the ink; the column of spacing after each glyph is added here.
        const Grid &ink = found->second;
        // The copy keeps the name and height; the width and pixels are replaced below.
        Grid glyph = ink;
        glyph.w = ink.w + 1;
        glyph.pixels.clear();
        for (int y = 0; y < ink.h; y++) {
            for (int x = 0; x < ink.w; x++) {
                glyph.pixels.push_back(static_cast<uint8_t>(ink.at(x, y)));
            }
            // The blank column goes in at the end of every row to keep the pixels row-major: ink
            // of 5 by 10 grows from 50 pixels to 60.
            glyph.pixels.push_back(0);
        }
        glyphs.push_back(glyph);
    }
    return glyphs;
}

void write_font(const std::string &path, const std::vector<Grid> &glyphs)
{
    // The glyphs carry no codes of their own here, so the first one must be the glyph for
    // FONT_FIRST and the rest must follow without gaps.
    write_font_datafile(path, FONT_FIRST, glyphs);
}

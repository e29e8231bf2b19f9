// Checks the art against what the game relies on (sizes, order, colours) while
// writing quasmoor.pal, sprites.dat and font.dat.

#include "game_data.h"

#include "datafile_writer.h"

#include <cstdio>

namespace
{

struct SizeRule {
    const char *prefix;
    int min_w, max_w, min_h, max_h;
};

// The boxes the play field is laid out for.
constexpr SizeRule SIZE_RULES[] = {
    {"ground_", 20, 20, 20, 20}, {"bunker", 28, 28, 16, 20}, {"alien_", 20, 26, 14, 20},
    {"digit_", 10, 18, 10, 25},  {"ship_", 23, 23, 25, 25},  {"life", 10, 21, 8, 22},
};

void check_size(const Grid &grid)
{
    for (const SizeRule &rule : SIZE_RULES) {
        if (grid.name.rfind(rule.prefix, 0) == 0) {
            if (grid.w < rule.min_w || grid.w > rule.max_w || grid.h < rule.min_h ||
                grid.h > rule.max_h) {
                fail(grid.name + " is " + std::to_string(grid.w) + "x" + std::to_string(grid.h) +
                     ", outside its box");
            }
            return;
        }
    }
}

} // namespace

const std::vector<std::string> &sprite_order()
{
    static const std::vector<std::string> order = [] {
        std::vector<std::string> names = {"ground_left", "ground_right", "bunker"};
        for (int kind = 0; kind < 7; kind++) {
            for (int frame = 0; frame < 2; frame++) {
                names.push_back("alien_" + std::to_string(kind) + "_" + std::to_string(frame));
            }
        }
        for (int digit = 0; digit < 10; digit++) {
            names.push_back("digit_" + std::to_string(digit));
        }
        names.insert(names.end(), {"digit_blank", "ship_0", "ship_1", "life"});
        return names;
    }();
    return order;
}

void write_palette_file(const std::string &path, const Palette &palette)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        fail("cannot write " + path);
    }
    for (const Rgb &c : palette) {
        const unsigned char entry[4] = {static_cast<unsigned char>(c.r),
                                        static_cast<unsigned char>(c.g),
                                        static_cast<unsigned char>(c.b), 0};
        std::fwrite(entry, 1, 4, f);
    }
    if (std::fclose(f) != 0) {
        fail("cannot write " + path);
    }
}

void write_sprites(const std::string &path, const std::map<std::string, Grid> &grids)
{
    std::vector<const Grid *> objects;
    for (const std::string &name : sprite_order()) {
        auto found = grids.find(name);
        if (found == grids.end()) {
            fail("no sprite named " + name + " in the art files");
        }
        check_size(found->second);
        objects.push_back(&found->second);
    }
    // Both frames of an alien kind are drawn in the box of frame 0, and digits share one box.
    for (int kind = 0; kind < 7; kind++) {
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
        Grid glyph = ink;
        glyph.w = ink.w + 1;
        glyph.pixels.clear();
        for (int y = 0; y < ink.h; y++) {
            for (int x = 0; x < ink.w; x++) {
                glyph.pixels.push_back(static_cast<uint8_t>(ink.at(x, y)));
            }
            glyph.pixels.push_back(0);
        }
        glyphs.push_back(glyph);
    }
    return glyphs;
}

void write_font(const std::string &path, const std::vector<Grid> &glyphs)
{
    write_font_datafile(path, FONT_FIRST, glyphs);
}

// The icon is the first alien kind's first march frame: it is what the player meets
// first on the field, and its wide, low shape reads well at small sizes.

#include "icon.h"

#include "png_writer.h"

#include <algorithm>

namespace
{

constexpr const char *ICON_SPRITE = "alien_0_0";

uint8_t shown(int component)
{
    return static_cast<uint8_t>((component << 2) | (component >> 4));
}

} // namespace

void write_icon(const std::string &path, int size, const std::map<std::string, Grid> &grids,
                const Palette &palette)
{
    auto found = grids.find(ICON_SPRITE);
    if (found == grids.end()) {
        fail(std::string("the icon's sprite ") + ICON_SPRITE + " is missing");
    }
    const Grid &sprite = found->second;
    // Whole-pixel scaling only: a fractional scale would smear the pixel art.
    const int scale = std::min(size / sprite.w, size / sprite.h);
    if (scale < 1) {
        fail("an icon of " + std::to_string(size) + " pixels cannot hold the sprite");
    }
    const int left = (size - sprite.w * scale) / 2;
    const int top = (size - sprite.h * scale) / 2;
    RgbaImage image{size, size};
    for (int y = 0; y < sprite.h; y++) {
        for (int x = 0; x < sprite.w; x++) {
            const int index = sprite.at(x, y);
            if (index == 0) {
                continue; // the sprite's transparent colour stays see-through
            }
            const Rgb &c = palette[static_cast<size_t>(index)];
            for (int dy = 0; dy < scale; dy++) {
                for (int dx = 0; dx < scale; dx++) {
                    image.set(left + x * scale + dx, top + y * scale + dy, shown(c.r), shown(c.g),
                              shown(c.b), 255);
                }
            }
        }
    }
    write_png(path, image);
}

// Palette to screen pixels, with the library's own 6-to-8-bit widening (the
// one its colour conversion uses for an 8-bit screen on a true-colour
// display), so that an enlarged picture matches the 1x one colour for colour.
#include "desktop/palette_pixels.h"

int shown_component(int component)
{
    const int c = component & 63;
    return (c << 2) | (c >> 4);
}

void palette_pixels(const PALETTE palette, int depth, uint32_t pixels[PAL_SIZE])
{
    for (int n = 0; n < PAL_SIZE; ++n) {
        if (depth == 8) {
            pixels[n] = static_cast<uint32_t>(n);
            continue;
        }
        pixels[n] = static_cast<uint32_t>(makecol_depth(depth, shown_component(palette[n].r),
                                                        shown_component(palette[n].g),
                                                        shown_component(palette[n].b)));
    }
}

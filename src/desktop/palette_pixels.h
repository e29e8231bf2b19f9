// The screen pixel of each palette index. Enlarged, the screen is true colour
// and the presentation turns indices into pixels itself; the colours must be
// exactly those the library shows for the same palette on an 8-bit screen.
#pragma once

#include <allegro.h>

#include <cstdint>

// A palette component (0..63) as the library shows it on an 8-bit screen:
// its six bits widened to eight by repeating the top two.
int shown_component(int component);

// Each index's pixel for a screen of `depth` bits; at depth 8 the index itself.
void palette_pixels(const PALETTE palette, int depth, uint32_t pixels[PAL_SIZE]);

// The 150 fixed stars that show only on black pixels, behind everything.
#pragma once

// Called by start_level: places the stars anew.
void init_starfield();

// Sets each star's pixel where the back buffer is still 0.
void draw_starfield();

// Clears each star's pixel, whether or not the star was drawn there.
void erase_starfield();

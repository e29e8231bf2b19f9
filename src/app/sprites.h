// Sprite slots: their fixed numbering, the datafile object each is taken
// from, loading at start-up and masked drawing on the back buffer.
#pragma once

#include "app/sprite_table.h"

// Called by init_system once the palette is set; ends the process with a
// message and status 1 when "sprites.dat" is missing or not as the game needs it.
void load_sprites();

// Draws a sprite slot on the back buffer, masked: colour 0 is transparent.
void draw_sprite_slot(int x, int y, int slot);

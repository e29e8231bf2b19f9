// Sprite slots and sound effects: their fixed numbering, loading at start-up,
// masked drawing on the back buffer and panned playback.
#pragma once

#include "app/sprite_table.h"

// Sound effect ids; samples[id] and voices[id].
enum SoundEffect {
    SFX_POP = 1,
    SFX_WHISTLE = 2,
    SFX_GAMEOVER = 3,
    SFX_BADSHOT = 4,
    SFX_PLUNK = 5,
    SFX_DEATH = 6,
    SFX_BADSHOT_2 = 7,
    SFX_LAST = 7,
};

// Called by init_system once the palette is set; ends the process with a
// message and status 1 when "sprites.dat" is missing or not as the game needs it.
void load_sprites();

// Called by init_system after load_sprites; every effect gets its own voice.
// A missing sound file or voice ends the process with a message and status 1.
void load_sounds();

// Draws a sprite slot on the back buffer, masked: colour 0 is transparent.
void draw_sprite_slot(int x, int y, int slot);

// Restarts an effect from its beginning on its own voice with a stereo pan
// (0 full left, 255 full right).
void play_effect(int id, int pan);

// The stereo pan of a screen column: 0 at the left edge, 254 at x = 319.
int pan_for_x(int x);

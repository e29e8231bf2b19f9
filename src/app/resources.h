// Sprite slots and sound effects: their fixed numbering, loading at start-up,
// masked drawing on the back buffer and panned playback.
#pragma once

// Sprite slots; sprite_slots[slot] is filled from "sprites.dat" at start-up.
enum SpriteSlot {
    SPR_SHIP_1 = 1,
    SPR_SHIP_2 = 2,
    SPR_DIGIT_BLANK = 3,
    SPR_DIGIT_0 = 4,  // digit d is SPR_DIGIT_0 + d
    SPR_LIFE = 14,
    SPR_BUNKER = 15,
    SPR_GROUND_LEFT = 16,
    SPR_GROUND_RIGHT = 17,
    SPR_ALIEN_FIRST = 18,  // kind k, frame f is SPR_ALIEN_FIRST + 2 * k + f
    SPR_LAST = 31,
};
constexpr int ALIEN_KINDS = 7;

// For each slot 1..31, the object of "sprites.dat" it is taken from.
constexpr int SPRITE_DATAFILE_OBJECT[SPR_LAST + 1] = {
    -1,                                      // slot 0 is never filled
    28, 29,                                  // ship frames
    27,                                      // blank digit
    17, 18, 19, 20, 21, 22, 23, 24, 25, 26,  // digits 0..9
    30,                                      // reserve-ship icon
    2,                                       // bunker
    0, 1,                                    // ground corners, left and right
    3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,  // alien kinds 0..6, two frames each
};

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

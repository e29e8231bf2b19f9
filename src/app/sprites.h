// Sprite slots: their fixed numbering, the datafile object each is taken
// from, loading at start-up and masked drawing on the back buffer.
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

// Called by init_system once the palette is set; ends the process with a
// message and status 1 when "sprites.dat" is missing or not as the game needs it.
void load_sprites();

// Draws a sprite slot on the back buffer, masked: colour 0 is transparent.
void draw_sprite_slot(int x, int y, int slot);

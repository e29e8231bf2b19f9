// The sprite slots and the one table of "sprites.dat": each object of the datafile in
// file order, the slot it fills, the art it is drawn from and the box the play field
// is laid out for. The asset generator writes the datafile from it, load_sprites
// fills the slots from it, and the tests check both against it.
#pragma once

// Sprite slots; sprite_slots[slot] is filled from "sprites.dat" at start-up.
enum SpriteSlot {
    SPR_SHIP_1 = 1,
    SPR_SHIP_2 = 2,
    SPR_DIGIT_BLANK = 3,
    SPR_DIGIT_0 = 4, // digit d is SPR_DIGIT_0 + d
    SPR_LIFE = 14,
    SPR_BUNKER = 15,
    SPR_GROUND_LEFT = 16,
    SPR_GROUND_RIGHT = 17,
    SPR_ALIEN_FIRST = 18, // kind k, frame f is SPR_ALIEN_FIRST + 2 * k + f
    SPR_LAST = 31,
};
constexpr int ALIEN_KINDS = 7;

struct SpriteObject {
    int object;                     // its place in "sprites.dat", counted from 0
    int slot;                       // the sprite slot load_sprites fills with it
    const char *name;               // its grid in assets/art; upper-cased, its datafile name
    int min_w, max_w, min_h, max_h; // the box the layouts leave for it, in pixels
};

// Row n is object n of "sprites.dat". The loader goes by place, never by name.
// Digits stand 19 apart and reserve ships 22 apart in the panel; frame 1 of an
// alien kind is drawn in the box of frame 0, and every digit in the blank's box.
// clang-format off
constexpr SpriteObject SPRITE_OBJECTS[] = {
    // {object, slot, art name, width from..to, height from..to}
    {0,  SPR_GROUND_LEFT,        "ground_left",  20, 20, 20, 20},
    {1,  SPR_GROUND_RIGHT,       "ground_right", 20, 20, 20, 20},
    {2,  SPR_BUNKER,             "bunker",       28, 28, 16, 20},
    {3,  SPR_ALIEN_FIRST + 0,    "alien_0_0",    20, 26, 14, 20},
    {4,  SPR_ALIEN_FIRST + 1,    "alien_0_1",    20, 26, 14, 20},
    {5,  SPR_ALIEN_FIRST + 2,    "alien_1_0",    20, 26, 14, 20},
    {6,  SPR_ALIEN_FIRST + 3,    "alien_1_1",    20, 26, 14, 20},
    {7,  SPR_ALIEN_FIRST + 4,    "alien_2_0",    20, 26, 14, 20},
    {8,  SPR_ALIEN_FIRST + 5,    "alien_2_1",    20, 26, 14, 20},
    {9,  SPR_ALIEN_FIRST + 6,    "alien_3_0",    20, 26, 14, 20},
    {10, SPR_ALIEN_FIRST + 7,    "alien_3_1",    20, 26, 14, 20},
    {11, SPR_ALIEN_FIRST + 8,    "alien_4_0",    20, 26, 14, 20},
    {12, SPR_ALIEN_FIRST + 9,    "alien_4_1",    20, 26, 14, 20},
    {13, SPR_ALIEN_FIRST + 10,   "alien_5_0",    20, 26, 14, 20},
    {14, SPR_ALIEN_FIRST + 11,   "alien_5_1",    20, 26, 14, 20},
    {15, SPR_ALIEN_FIRST + 12,   "alien_6_0",    20, 26, 14, 20},
    {16, SPR_ALIEN_FIRST + 13,   "alien_6_1",    20, 26, 14, 20},
    {17, SPR_DIGIT_0 + 0,        "digit_0",      10, 18, 10, 25},
    {18, SPR_DIGIT_0 + 1,        "digit_1",      10, 18, 10, 25},
    {19, SPR_DIGIT_0 + 2,        "digit_2",      10, 18, 10, 25},
    {20, SPR_DIGIT_0 + 3,        "digit_3",      10, 18, 10, 25},
    {21, SPR_DIGIT_0 + 4,        "digit_4",      10, 18, 10, 25},
    {22, SPR_DIGIT_0 + 5,        "digit_5",      10, 18, 10, 25},
    {23, SPR_DIGIT_0 + 6,        "digit_6",      10, 18, 10, 25},
    {24, SPR_DIGIT_0 + 7,        "digit_7",      10, 18, 10, 25},
    {25, SPR_DIGIT_0 + 8,        "digit_8",      10, 18, 10, 25},
    {26, SPR_DIGIT_0 + 9,        "digit_9",      10, 18, 10, 25},
    {27, SPR_DIGIT_BLANK,        "digit_blank",  10, 18, 10, 25},
    {28, SPR_SHIP_1,             "ship_0",       23, 23, 25, 25},
    {29, SPR_SHIP_2,             "ship_1",       23, 23, 25, 25},
    {30, SPR_LIFE,               "life",         10, 21, 8,  22},
};
// clang-format on
constexpr int SPRITE_OBJECT_COUNT = sizeof SPRITE_OBJECTS / sizeof SPRITE_OBJECTS[0];

// Every slot 1..SPR_LAST is filled by exactly one object, and each row stands at its place.
constexpr bool sprite_table_consistent()
{
    if (SPRITE_OBJECT_COUNT != SPR_LAST) {
        return false;
    }
    for (int n = 0; n < SPRITE_OBJECT_COUNT; ++n) {
        if (SPRITE_OBJECTS[n].object != n || SPRITE_OBJECTS[n].slot < 1 ||
            SPRITE_OBJECTS[n].slot > SPR_LAST) {
            return false;
        }
        for (int other = 0; other < n; ++other) {
            if (SPRITE_OBJECTS[other].slot == SPRITE_OBJECTS[n].slot) {
                return false;
            }
        }
    }
    return true;
}
static_assert(sprite_table_consistent(), "SPRITE_OBJECTS must fill each slot once, in file order");

// The row of the object that fills a slot of 1..SPR_LAST.
constexpr const SpriteObject &sprite_object_for_slot(int slot)
{
    int n = 0;
    while (n < SPRITE_OBJECT_COUNT - 1 && SPRITE_OBJECTS[n].slot != slot) {
        ++n;
    }
    return SPRITE_OBJECTS[n];
}

// The limits play keeps, each written once: the ship's size and range, the
// ships a game can hold, the shots' lengths and colours and the formation's
// turning margin. Play keeps them, the saved-game check refuses a file beyond
// them and the title menu offers no more ships than a game can hold.
#pragma once

#include <cstdint>

#include "desktop/picture_size.h"

// The play field is the whole width of the picture.
constexpr int32_t PLAY_FIELD_W = PICTURE_W;

// The ship, and the columns kept free at either side of its range.
constexpr int32_t SHIP_W = 23;
constexpr int32_t SHIP_H = 25;
constexpr int32_t SHIP_SIDE_MARGIN = 20;
constexpr int32_t SHIP_LEFTMOST = SHIP_SIDE_MARGIN;
constexpr int32_t SHIP_RIGHTMOST = PLAY_FIELD_W - SHIP_SIDE_MARGIN - SHIP_W; // 277

// A game starts with 1 to 7 ships, one of them in play; lives counts only the
// ships in reserve, and no ship is ever won back.
constexpr int32_t FEWEST_SHIPS = 1;
constexpr int32_t MOST_SHIPS = 7;
constexpr int32_t MOST_SPARE_SHIPS = MOST_SHIPS - 1;

// Shots are vertical lines whose colour pulses between two palette indexes.
constexpr int32_t PLAYER_SHOT_LENGTH = 8;
constexpr int32_t PLAYER_SHOT_COLOUR_LOW = 39;
constexpr int32_t PLAYER_SHOT_COLOUR_HIGH = 47;
constexpr int32_t ENEMY_SHOT_LENGTH = 8;
constexpr int32_t ENEMY_SHOT_COLOUR_LOW = 55;
constexpr int32_t ENEMY_SHOT_COLOUR_HIGH = 63;

// The formation turns before its outermost live member comes closer than this
// to a side of the play field.
constexpr int32_t FORMATION_SIDE_MARGIN = 10;

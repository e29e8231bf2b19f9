// The size of the game's picture: every frame, page and saved picture is
// 320x240, and every mode of the display shows it enlarged by a whole factor.
// The game, its asset generator and the tests all take it from here.
#pragma once

constexpr int PICTURE_W = 320;
constexpr int PICTURE_H = 240;

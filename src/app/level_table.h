// The ten levels as data: formation size, march period and fire odds, the
// bunkers of each level and the number words of the level captions.
#pragma once

#include <array>
#include <cstdint>

constexpr int LEVEL_COUNT = 10;

struct LevelSpec {
    int32_t columns;      // aliens per row
    int32_t rows;         // rows of aliens
    int32_t march_period; // one march step every march_period / 10 frames
    int32_t fire_odds;    // the formation fires with odds of 1 in fire_odds per frame
};

// Indexed by level; row 0 is never used. The table is deliberately uneven:
// level 8 is one fast row that fires often, level 9 a large and slow block.
constexpr std::array<LevelSpec, LEVEL_COUNT + 1> LEVEL_TABLE = {{
    {0, 0, 0, 0},
    {4, 3, 525, 47}, // 1
    {5, 3, 475, 42}, // 2
    {4, 4, 400, 35}, // 3
    {5, 4, 325, 30}, // 4
    {6, 3, 270, 25}, // 5
    {7, 4, 300, 20}, // 6
    {6, 5, 325, 20}, // 7
    {9, 1, 125, 4},  // 8
    {8, 5, 1100, 7}, // 9
    {4, 6, 300, 8},  // 10
}};

constexpr int MAX_BUNKERS = 5;

// A level's bunkers stand at n * screen_w / fraction - 14 for each listed n
// (the product is formed before the division), left to right.
struct BunkerSet {
    int32_t fraction;
    int32_t count;
    std::array<int32_t, MAX_BUNKERS> n;
};

constexpr std::array<BunkerSet, LEVEL_COUNT + 1> BUNKER_TABLE = {{
    {1, 0, {}},
    {8, 4, {1, 3, 5, 7}},     // 1
    {6, 3, {1, 3, 5}},        // 2
    {6, 3, {1, 3, 5}},        // 3
    {8, 2, {1, 7}},           // 4
    {4, 2, {1, 3}},           // 5
    {8, 1, {4}},              // 6
    {8, 2, {1, 7}},           // 7
    {10, 5, {1, 3, 5, 7, 9}}, // 8
    {10, 5, {1, 3, 5, 7, 9}}, // 9
    {4, 2, {1, 3}},           // 10
}};

constexpr std::array<const char *, LEVEL_COUNT + 1> LEVEL_WORDS = {
    "", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten",
};

// The one program-wide game state and the records it is built from.
// Every routine reads and writes the fields of `game` directly; the saved-game
// code is the only place that turns them into bytes, field by field.
#pragma once

#include <allegro.h>

#include <array>
#include <cstddef>
#include <cstdint>

// Flags hold 0 (false) or -1 (true).
constexpr int32_t FLAG_TRUE = -1;
constexpr int32_t FLAG_FALSE = 0;

// One alien of the formation. Stored as is in the saved game.
struct Enemy {
    int32_t x;            // left edge
    int32_t y;            // top edge
    int32_t w;            // width of the kind's frame-0 sprite
    int32_t h;            // height of the kind's frame-0 sprite
    int32_t sprite_base;  // slot of the kind's frame 0: SPR_ALIEN_FIRST + 2 * kind
    int32_t frame;        // animation frame 0 or 1, flips at every march step
    int32_t cooldown;     // march steps since firing, counted down (kept, never consulted)
    int32_t alive;        // flag: still in the formation
};
static_assert(sizeof(Enemy) == 32, "Enemy is saved as eight 32-bit fields");
static_assert(offsetof(Enemy, sprite_base) == 16 && offsetof(Enemy, alive) == 28,
              "Enemy fields are saved in declaration order");

// One shot, the player's or an alien's. Stored as is in the saved game.
struct Shot {
    int32_t x;              // column of the line
    int32_t y;              // top end of the line
    int32_t length;         // the line spans y .. y + length
    int32_t colour;         // current palette index, pulsing within its range
    int32_t colour_rising;  // flag: colour counts up
    int32_t active;         // flag: in flight (aliens' shots only; the player's uses shots_in_flight)
};
static_assert(sizeof(Shot) == 24, "Shot is saved as six 32-bit fields");
static_assert(offsetof(Shot, colour) == 12 && offsetof(Shot, active) == 20,
              "Shot fields are saved in declaration order");

// One background star.
struct Star {
    float x;
    float y;
    int32_t colour;  // 16..25
};
static_assert(sizeof(Star) == 12, "Star is two floats and a colour");

constexpr int MAX_SPRITE_SLOTS = 50;
constexpr int MAX_EFFECTS = 8;  // ids 1..7; entry 0 unused
constexpr int MAX_ENEMIES = 100;
constexpr int MAX_PLAYER_SHOTS = 10;
constexpr int MAX_ENEMY_SHOTS = 100;
constexpr int ENEMY_SHOT_SLOTS = 80;  // entries 1..80 are used
constexpr int STAR_COUNT = 150;       // entries 1..150 are used

struct GameState {
    // Presentation and resources, set once at start-up.
    int32_t screen_w;                                // 320
    int32_t screen_h;                                // 240
    BITMAP *back_buffer;                             // every frame is drawn here; always 320x240x8
    PALETTE game_palette;                            // from "quasmoor.pal"
    DATAFILE *font_data;                             // "font.dat", kept for the program's life
    FONT *main_font;                                 // object 0 of font_data
    std::array<BITMAP *, MAX_SPRITE_SLOTS> sprite_slots;  // slots 1..31 from "sprites.dat"
    std::array<SAMPLE *, MAX_EFFECTS> samples;       // by effect id 1..7
    std::array<int, MAX_EFFECTS> voices;             // the voice that plays each effect

    // Loop control and settings.
    int32_t frame_delay_ms;  // rest after each play frame; title menu, 5..20
    int32_t quit_to_menu;    // flag: leave the level sequence for the title menu
    int32_t level_over;      // flag: leave the per-frame loop
    int32_t resume_pending;  // flag: resume the loaded game instead of starting a level

    // Progress.
    int32_t level;  // 1..10; 11 once level ten is cleared
    int32_t lives;  // reserve ships; below 0 means the game is lost
    int32_t score;

    // Formation.
    int32_t columns;          // aliens per row
    int32_t rows;             // rows of aliens; enemies 1..rows*columns in use
    int32_t march_period;     // one march step every march_period / 10 frames
    int32_t fire_odds;        // the formation fires when rand() % fire_odds == 0
    int32_t march_direction;  // 1 right, 2 left
    int32_t formation_drop;   // flag: this march step reached a side
    uint32_t frame_counter;   // frames since level start (starts at 1)
    int32_t fire_sound_toggle;  // flag: which copy of the aliens' fire sound plays next
    std::array<Enemy, MAX_ENEMIES> enemies;

    // The ship and the shots.
    int32_t player_x;
    int32_t player_y;
    int32_t player_w;  // 23
    int32_t player_h;  // 25
    int32_t player_frame;     // ship sprite: slot player_frame + 1
    int32_t shots_in_flight;  // 0 or 1; the shot is player_shots[1]
    std::array<Shot, MAX_PLAYER_SHOTS> player_shots;
    std::array<Shot, MAX_ENEMY_SHOTS> enemy_shots;  // entries 1..80 used
    int32_t fire_latch;    // flag: SPACE was down at the previous frame
    int32_t escape_latch;  // flag: ESC was down at the previous frame

    // Starfield.
    std::array<Star, STAR_COUNT + 1> stars;
};

extern GameState game;

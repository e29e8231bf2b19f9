// The one program-wide game state and the records it is built from.
// Every routine reads and writes the fields of `game` directly. The fields
// marked "saved" go into "game.sav" and come back on "Continue Game": the
// saved-game code (app/saved_game_bytes.cpp) writes them one by one as
// little-endian 32-bit integers in its own fixed order, each record field by
// field, never as the structs' memory. Fields not marked "saved" are not
// restored: a continued game goes on with whatever they hold.
#pragma once

#include <allegro.h>

#include <array>
#include <cstddef>
#include <cstdint>

// Flags hold 0 (false) or -1 (true).
constexpr int32_t FLAG_TRUE = -1;
constexpr int32_t FLAG_FALSE = 0;

// One alien of the formation. Laid out by start_level (play/level.cpp),
// marched and animated by the formation's turn (play/formation.cpp), killed
// by the player's shot (play/player_shots.cpp). Saved, every field.
struct Enemy {
    int32_t x;           // left edge; dead members march on with the live ones
    int32_t y;           // top edge
    int32_t w;           // width of the kind's frame-0 sprite
    int32_t h;           // height of the kind's frame-0 sprite
    int32_t sprite_base; // slot of the kind's frame 0: SPR_ALIEN_FIRST + 2 * kind
    int32_t frame;       // animation frame 0 or 1, flips at every march step
    int32_t cooldown;    // set when it fires, counted down at each march step; never consulted
    int32_t alive;       // flag: still in the formation
};

// One shot, the player's or an alien's. The player's is set by SPACE
// (play/ship_control.cpp) and flown by play/player_shots.cpp; the aliens' are
// fired and flown by the formation's turn. start_level resets both. Saved,
// every field.
struct Shot {
    int32_t x;             // column of the line
    int32_t y;             // top end of the line
    int32_t length;        // the line spans y .. y + length
    int32_t colour;        // current palette index, pulsing within its range
    int32_t colour_rising; // flag: colour counts up
    int32_t active; // flag: in flight (aliens' shots only; the player's uses shots_in_flight)
};

// One background star, placed by init_starfield (play/starfield.cpp) at each
// level start and each "Continue Game". Not saved.
struct Star {
    float x;
    float y;
    int32_t colour; // 16..25
};
static_assert(sizeof(Star) == 12, "Star is two floats and a colour");

constexpr int MAX_SPRITE_SLOTS = 50;
constexpr int MAX_EFFECTS = 8; // ids 1..7; entry 0 unused
constexpr int MAX_ENEMIES = 100;
constexpr int MAX_PLAYER_SHOTS = 10;
constexpr int MAX_ENEMY_SHOTS = 100;
constexpr int ENEMY_SHOT_SLOTS = 80; // entries 1..80 are used
constexpr int STAR_COUNT = 150;      // entries 1..150 are used

struct GameState {
    // Presentation and resources, set at start-up by init_system
    // (app/startup.cpp) and the loaders it calls. Not saved.
    int32_t screen_w;     // 320
    int32_t screen_h;     // 240
    BITMAP *back_buffer;  // every frame is drawn here; always 320x240x8. Made by init_system;
                          // replaced by the saved picture on "Continue Game"
                          // (restore_saved_picture) and by the victory picture
    PALETTE game_palette; // from "quasmoor.pal", by load_palette
    DATAFILE *font_data;  // "font.dat", kept for the program's life
    FONT *main_font;      // object 0 of font_data
    // By load_sprites: slots 1..31 from "sprites.dat".
    std::array<BITMAP *, MAX_SPRITE_SLOTS> sprite_slots;
    // By load_sounds: each effect's sample and the voice that plays it, by id 1..7.
    std::array<SAMPLE *, MAX_EFFECTS> samples;
    std::array<int, MAX_EFFECTS> voices;

    // Loop control and settings. Not saved.
    int32_t frame_delay_ms; // rest after each play frame, by run_level_frames: 7 when the
                            // program starts, then the title menu's "Adjust Speed", 5..20
    int32_t quit_to_menu;   // flag: leave the level sequence for the title menu. Cleared by
                            // main_loop before each menu; set by ESC in play, by "See High
                            // Scores" and by the end of a lost or won game
    int32_t level_over;     // flag: leave the per-frame loop. Cleared by start_level and
                            // load_saved_game; set by ESC, a cleared level and a landing
    int32_t resume_pending; // flag: resume the loaded game instead of starting a level. Set by
                            // load_saved_game; cleared by main_loop

    // Progress. Saved.
    int32_t level; // 1..10; 11 once level ten is cleared. 1 before each menu (main_loop), then
                   // the menu's "Start On Level"; counted up by the formation's turn when the
                   // last alien falls
    int32_t lives; // ships in reserve; below 0 means the game is lost. 4 before each menu
                   // (main_loop); the menu's "Start With Lives" counts the ship in play too and
                   // takes it off when the menu closes; each lost ship takes one (kill_player)
    int32_t score; // 0 before each menu (main_loop); the player's shot adds 100 for an alien
                   // and 10 for an aliens' shot it meets

    // Formation.
    int32_t columns;           // aliens per row; saved. From the level table, by start_level
    int32_t rows;              // rows of aliens; enemies 1..rows*columns in use; saved. From
                               // the level table, by start_level
    int32_t march_period;      // one march step every march_period / 10 frames; saved. From the
                               // level table, by start_level; shortened by the player's shot
                               // as the formation thins out
    int32_t fire_odds;         // the formation fires when rand() % fire_odds == 0; saved. From
                               // the level table, by start_level
    int32_t march_direction;   // 1 right, 2 left; saved. 1 at start_level; turned by the
                               // formation's turn at each side
    int32_t formation_drop;    // flag: this march step reached a side; set at each march step.
                               // Not saved
    uint32_t frame_counter;    // frames since level start: 1 at start_level and load_saved_game,
                               // counted up by the formation's turn. Not saved
    int32_t fire_sound_toggle; // flag: which copy of the aliens' fire sound plays next; flipped
                               // at each alien shot, never reset. Not saved
    std::array<Enemy, MAX_ENEMIES> enemies; // members 1..rows*columns, row by row; entry 0 and
                                            // those beyond stay as they are; saved, every entry

    // The ship and the shots.
    int32_t player_x;        // left edge, SHIP_LEFTMOST..SHIP_RIGHTMOST; saved. Placed by
                             // start_level, moved by the arrow keys (play/ship_control.cpp)
    int32_t player_y;        // top edge, the ship's line at the bottom of the screen; saved.
                             // Placed by start_level
    int32_t player_w;        // SHIP_W, by start_level and load_saved_game. Not saved
    int32_t player_h;        // SHIP_H, by start_level and load_saved_game. Not saved
    int32_t player_frame;    // ship sprite: slot player_frame + 1; saved. 0 at start_level,
                             // then from the ship's column at each formation turn
    int32_t shots_in_flight; // 0 or 1, the shot is player_shots[1]; saved. Set by SPACE,
                             // cleared when the shot ends, at start_level and when a ship is lost
    std::array<Shot, MAX_PLAYER_SHOTS> player_shots; // only entry 1 flies; saved, every entry
    std::array<Shot, MAX_ENEMY_SHOTS> enemy_shots;   // entries 1..80 used; saved, every entry
    int32_t fire_latch;   // flag: SPACE was down at the previous frame (play/ship_control.cpp).
                          // Not saved
    int32_t escape_latch; // flag: ESC was down at the previous frame (play/ship_control.cpp).
                          // Not saved

    // Starfield: entries 1..150, placed at each level start and "Continue Game".
    // Not saved.
    std::array<Star, STAR_COUNT + 1> stars;
};

// Copies the presentation and resources block, the fields init_system sets
// for the program's life, from one state to another and nothing else.
inline void copy_start_up_resources(const GameState &from, GameState &to)
{
    to.screen_w = from.screen_w;
    to.screen_h = from.screen_h;
    to.back_buffer = from.back_buffer;
    for (int n = 0; n < PAL_SIZE; ++n) {
        to.game_palette[n] = from.game_palette[n];
    }
    to.font_data = from.font_data;
    to.main_font = from.main_font;
    to.sprite_slots = from.sprite_slots;
    to.samples = from.samples;
    to.voices = from.voices;
}

// The single instance of the game state. Everything starts at zero except the
// frame delay.
inline GameState game = [] {
    GameState state{};
    state.frame_delay_ms = 7;
    return state;
}();

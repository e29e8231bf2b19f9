// The checks a "game.sav" must pass before any of it is read back: the exact
// length, and every value that indexes an array, divides or places a drawing
// within the range that play itself keeps.
#include "app/saved_game_check.h"

#include "app/game_state.h"
#include "app/level_table.h"
#include "app/play_limits.h"
#include "app/saved_game_bytes.h"
#include "app/sprites.h"

namespace
{

// The smallest and largest value of one column of the level table.
constexpr int32_t level_table_min(int32_t LevelSpec::*field)
{
    int32_t least = LEVEL_TABLE[1].*field;
    for (int level = 2; level <= LEVEL_COUNT; ++level) {
        least = LEVEL_TABLE[level].*field < least ? LEVEL_TABLE[level].*field : least;
    }
    return least;
}

constexpr int32_t level_table_max(int32_t LevelSpec::*field)
{
    int32_t most = LEVEL_TABLE[1].*field;
    for (int level = 2; level <= LEVEL_COUNT; ++level) {
        most = LEVEL_TABLE[level].*field > most ? LEVEL_TABLE[level].*field : most;
    }
    return most;
}

// Far above any score a game reaches, with room for what a frame can add.
constexpr int32_t MOST_SCORE = 2000000000;

// Far beyond any place play takes an object, and small enough that no sum of
// a position and a size overflows: the library's sprite clipping reads
// outside the sprite for coordinates near the limits of an int.
constexpr int32_t POSITION_LIMIT = 10000;

constexpr int32_t MIN_COLUMNS = level_table_min(&LevelSpec::columns);
constexpr int32_t MAX_COLUMNS = level_table_max(&LevelSpec::columns);
constexpr int32_t MIN_ROWS = level_table_min(&LevelSpec::rows);
constexpr int32_t MAX_ROWS = level_table_max(&LevelSpec::rows);
static_assert(MIN_COLUMNS >= 1 && MIN_ROWS >= 1 && MAX_COLUMNS * MAX_ROWS < MAX_ENEMIES,
              "every formation the table allows fits the enemies array");

bool in_range(int32_t value, int32_t least, int32_t most)
{
    return value >= least && value <= most;
}

bool position_valid(int32_t value)
{
    return in_range(value, -POSITION_LIMIT, POSITION_LIMIT);
}

bool size_valid(int32_t value)
{
    return in_range(value, 0, POSITION_LIMIT);
}

// Every value that indexes an array, divides or places a drawing: an edited
// or damaged file must never steer play off its arrays. The panel picks a
// digit sprite by each digit of the score, which a negative score makes
// negative, and steps its ship icons 22 pixels apart once per spare ship; the
// ship's sprite follows from its column, which must be one play can reach.
bool progress_and_formation_valid(const GameState &saved)
{
    return in_range(saved.level, 1, LEVEL_COUNT) && in_range(saved.lives, 0, MOST_SPARE_SHIPS) &&
           in_range(saved.score, 0, MOST_SCORE) &&
           in_range(saved.columns, MIN_COLUMNS, MAX_COLUMNS) &&
           in_range(saved.rows, MIN_ROWS, MAX_ROWS) && saved.march_period >= 10 &&
           saved.fire_odds >= 1 && in_range(saved.march_direction, 1, 2) &&
           in_range(saved.player_x, SHIP_LEFTMOST, SHIP_RIGHTMOST) &&
           position_valid(saved.player_y) && in_range(saved.player_frame, 0, 1) &&
           in_range(saved.shots_in_flight, 0, 1);
}

// A member of the formation is drawn from the sprite of its kind and frame.
bool member_valid(const Enemy &member)
{
    // Bounded before the subtraction, which the lowest integers would overflow.
    return in_range(member.sprite_base, SPR_ALIEN_FIRST, SPR_ALIEN_FIRST + 2 * (ALIEN_KINDS - 1)) &&
           (member.sprite_base - SPR_ALIEN_FIRST) % 2 == 0 && in_range(member.frame, 0, 1) &&
           position_valid(member.x) && position_valid(member.y) && size_valid(member.w) &&
           size_valid(member.h);
}

bool shot_valid(const Shot &shot)
{
    return position_valid(shot.x) && position_valid(shot.y) && size_valid(shot.length);
}

bool saved_state_valid(const GameState &saved)
{
    if (!progress_and_formation_valid(saved)) {
        return false;
    }
    for (int n = 1; n <= saved.rows * saved.columns; ++n) {
        if (!member_valid(saved.enemies[n])) {
            return false;
        }
    }
    // Play moves and draws the player's shot in entry 1 and the aliens'
    // shots in entries 1..ENEMY_SHOT_SLOTS; the other entries are never read.
    if (!shot_valid(saved.player_shots[1])) {
        return false;
    }
    for (int n = 1; n <= ENEMY_SHOT_SLOTS; ++n) {
        if (!shot_valid(saved.enemy_shots[n])) {
            return false;
        }
    }
    return true;
}

} // namespace

bool saved_game_bytes_valid(const uint8_t *bytes, size_t size)
{
    if (bytes == nullptr || size != SAVED_GAME_SIZE) {
        return false;
    }
    // Decoded into a scratch state first: the real one changes only once the
    // whole file has passed.
    GameState scratch{};
    decode_saved_game(bytes, scratch);
    return saved_state_valid(scratch);
}

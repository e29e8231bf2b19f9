// The layout of "game.sav": the saved fields of the game state as
// little-endian 32-bit integers, field by field, and the checks a file must
// pass before any of it is read back.
#include "app/saved_game_bytes.h"

#include <array>

#include "app/game_state.h"
#include "app/resources.h"
#include "play/level_table.h"

int32_t read_le32(const uint8_t *at)
{
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i) {
        bits |= static_cast<uint32_t>(at[i]) << (8 * i);
    }
    return static_cast<int32_t>(bits);
}

namespace {

// The layout of "game.sav": these integers in this order, then the three
// arrays, every entry from index 0, each record field by field.
constexpr std::array<int32_t GameState::*, 12> SAVED_INTEGERS = {
    &GameState::level,           &GameState::lives,           &GameState::columns,
    &GameState::rows,            &GameState::score,           &GameState::player_x,
    &GameState::player_y,        &GameState::player_frame,    &GameState::shots_in_flight,
    &GameState::march_direction, &GameState::fire_odds,       &GameState::march_period,
};
constexpr std::array<int32_t Enemy::*, 8> ENEMY_FIELDS = {
    &Enemy::x,           &Enemy::y,     &Enemy::w,        &Enemy::h,
    &Enemy::sprite_base, &Enemy::frame, &Enemy::cooldown, &Enemy::alive,
};
constexpr std::array<int32_t Shot::*, 6> SHOT_FIELDS = {
    &Shot::x, &Shot::y, &Shot::length, &Shot::colour, &Shot::colour_rising, &Shot::active,
};

constexpr size_t INT_SIZE = 4;
constexpr size_t ENEMY_SIZE = ENEMY_FIELDS.size() * INT_SIZE;
constexpr size_t SHOT_SIZE = SHOT_FIELDS.size() * INT_SIZE;
constexpr size_t ENEMIES_AT = SAVED_INTEGERS.size() * INT_SIZE;
constexpr size_t PLAYER_SHOTS_AT = ENEMIES_AT + MAX_ENEMIES * ENEMY_SIZE;
constexpr size_t ENEMY_SHOTS_AT = PLAYER_SHOTS_AT + MAX_PLAYER_SHOTS * SHOT_SIZE;
static_assert(ENEMIES_AT == 48 && PLAYER_SHOTS_AT == 3248 && ENEMY_SHOTS_AT == 3488,
              "the arrays stand at their fixed offsets");
static_assert(ENEMY_SHOTS_AT + MAX_ENEMY_SHOTS * SHOT_SIZE == SAVED_GAME_SIZE,
              "a saved game is exactly SAVED_GAME_SIZE bytes");

void put32(uint8_t *at, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    for (size_t i = 0; i < INT_SIZE; ++i) {
        at[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

template <typename Record, size_t Count, size_t Fields>
void put_records(uint8_t *at, const std::array<Record, Count> &records,
                 const std::array<int32_t Record::*, Fields> &fields)
{
    for (const Record &record : records) {
        for (auto field : fields) {
            put32(at, record.*field);
            at += INT_SIZE;
        }
    }
}

template <typename Record, size_t Count, size_t Fields>
void get_records(const uint8_t *at, std::array<Record, Count> &records,
                 const std::array<int32_t Record::*, Fields> &fields)
{
    for (Record &record : records) {
        for (auto field : fields) {
            record.*field = read_le32(at);
            at += INT_SIZE;
        }
    }
}

template <typename Record, size_t Fields>
constexpr size_t field_offset(const std::array<int32_t Record::*, Fields> &fields,
                              int32_t Record::*field)
{
    for (size_t i = 0; i < Fields; ++i) {
        if (fields[i] == field) {
            return i * INT_SIZE;
        }
    }
    return SAVED_GAME_SIZE;  // not a saved field: never reached for the ones asked for
}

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

// The title menu starts a game with at most 7 ships, one of them in play, and
// no ship is ever won back.
constexpr int32_t MOST_SPARE_SHIPS = 6;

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

int32_t saved_integer(const uint8_t *bytes, int32_t GameState::*field)
{
    return read_le32(bytes + field_offset(SAVED_INTEGERS, field));
}

template <typename Record, size_t Fields>
int32_t record_field(const uint8_t *record, const std::array<int32_t Record::*, Fields> &fields,
                     int32_t Record::*field)
{
    return read_le32(record + field_offset(fields, field));
}

bool position_valid(int32_t value)
{
    return in_range(value, -POSITION_LIMIT, POSITION_LIMIT);
}

bool size_valid(int32_t value)
{
    return in_range(value, 0, POSITION_LIMIT);
}

// The loader's checks, on every value that indexes an array, divides or
// places a drawing: an edited or damaged file must never steer play off its
// arrays. The panel picks a digit sprite by each digit of the score, which a
// negative score makes negative, and steps its ship icons 22 pixels apart
// once per spare ship, which overflows for a huge count.
bool progress_and_formation_valid(const uint8_t *bytes)
{
    auto value = [bytes](int32_t GameState::*field) { return saved_integer(bytes, field); };
    return in_range(value(&GameState::level), 1, LEVEL_COUNT) &&
           value(&GameState::lives) <= MOST_SPARE_SHIPS && value(&GameState::score) >= 0 &&
           in_range(value(&GameState::columns), MIN_COLUMNS, MAX_COLUMNS) &&
           in_range(value(&GameState::rows), MIN_ROWS, MAX_ROWS) &&
           value(&GameState::march_period) >= 10 && value(&GameState::fire_odds) >= 1 &&
           in_range(value(&GameState::march_direction), 1, 2) &&
           position_valid(value(&GameState::player_x)) &&
           position_valid(value(&GameState::player_y)) &&
           in_range(value(&GameState::player_frame), 0, 1) &&
           in_range(value(&GameState::shots_in_flight), 0, 1);
}

// A member of the formation is drawn from the sprite of its kind and frame.
bool member_valid(const uint8_t *enemy)
{
    auto value = [enemy](int32_t Enemy::*field) {
        return record_field(enemy, ENEMY_FIELDS, field);
    };
    const int32_t kind_slot = value(&Enemy::sprite_base) - SPR_ALIEN_FIRST;
    return in_range(kind_slot, 0, 2 * (ALIEN_KINDS - 1)) && kind_slot % 2 == 0 &&
           in_range(value(&Enemy::frame), 0, 1) && position_valid(value(&Enemy::x)) &&
           position_valid(value(&Enemy::y)) && size_valid(value(&Enemy::w)) &&
           size_valid(value(&Enemy::h));
}

bool shot_valid(const uint8_t *shot)
{
    auto value = [shot](int32_t Shot::*field) { return record_field(shot, SHOT_FIELDS, field); };
    return position_valid(value(&Shot::x)) && position_valid(value(&Shot::y)) &&
           size_valid(value(&Shot::length));
}

}  // namespace

void encode_saved_game(uint8_t *bytes)
{
    for (size_t i = 0; i < SAVED_INTEGERS.size(); ++i) {
        put32(bytes + i * INT_SIZE, game.*SAVED_INTEGERS[i]);
    }
    put_records(bytes + ENEMIES_AT, game.enemies, ENEMY_FIELDS);
    put_records(bytes + PLAYER_SHOTS_AT, game.player_shots, SHOT_FIELDS);
    put_records(bytes + ENEMY_SHOTS_AT, game.enemy_shots, SHOT_FIELDS);
}

void decode_saved_game(const uint8_t *bytes)
{
    for (size_t i = 0; i < SAVED_INTEGERS.size(); ++i) {
        game.*SAVED_INTEGERS[i] = read_le32(bytes + i * INT_SIZE);
    }
    get_records(bytes + ENEMIES_AT, game.enemies, ENEMY_FIELDS);
    get_records(bytes + PLAYER_SHOTS_AT, game.player_shots, SHOT_FIELDS);
    get_records(bytes + ENEMY_SHOTS_AT, game.enemy_shots, SHOT_FIELDS);
}

bool saved_game_bytes_valid(const uint8_t *bytes, size_t size)
{
    if (bytes == nullptr || size != SAVED_GAME_SIZE || !progress_and_formation_valid(bytes)) {
        return false;
    }
    const int32_t members = saved_integer(bytes, &GameState::rows) *
                            saved_integer(bytes, &GameState::columns);
    for (int32_t n = 1; n <= members; ++n) {
        if (!member_valid(bytes + ENEMIES_AT + static_cast<size_t>(n) * ENEMY_SIZE)) {
            return false;
        }
    }
    // Play moves and draws the player's shot in entry 1 and the aliens'
    // shots in entries 1..ENEMY_SHOT_SLOTS; the other entries are never read.
    if (!shot_valid(bytes + PLAYER_SHOTS_AT + SHOT_SIZE)) {
        return false;
    }
    for (size_t n = 1; n <= ENEMY_SHOT_SLOTS; ++n) {
        if (!shot_valid(bytes + ENEMY_SHOTS_AT + n * SHOT_SIZE)) {
            return false;
        }
    }
    return true;
}

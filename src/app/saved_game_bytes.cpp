// The layout of "game.sav": the saved fields of the game state as
// little-endian 32-bit integers, field by field.
#include "app/saved_game_bytes.h"

#include <array>
#include <cstring>

#include "app/game_state.h"

namespace
{

int32_t read_le32(const uint8_t *at)
{
    // One load of the four bytes, then put together in their order: the check
    // decodes a whole file at every look, and under a fuzzer's instrumentation
    // four separate reads of the file cost four times the checks.
    uint8_t b[4];
    std::memcpy(b, at, sizeof b);
    const uint32_t bits = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                          static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    return static_cast<int32_t>(bits);
}

// The layout of "game.sav": these integers in this order, then the three
// arrays, every entry from index 0, each record field by field.
constexpr std::array<int32_t GameState::*, 12> SAVED_INTEGERS = {
    &GameState::level,           &GameState::lives,
    &GameState::columns,         &GameState::rows,
    &GameState::score,           &GameState::player_x,
    &GameState::player_y,        &GameState::player_frame,
    &GameState::shots_in_flight, &GameState::march_direction,
    &GameState::fire_odds,       &GameState::march_period,
};
constexpr std::array<int32_t Enemy::*, 8> ENEMY_FIELDS = {
    &Enemy::x,           &Enemy::y,     &Enemy::w,        &Enemy::h,
    &Enemy::sprite_base, &Enemy::frame, &Enemy::cooldown, &Enemy::alive,
};
constexpr std::array<int32_t Shot::*, 6> SHOT_FIELDS = {
    &Shot::x, &Shot::y, &Shot::length, &Shot::colour, &Shot::colour_rising, &Shot::active,
};
static_assert(ENEMY_FIELDS.size() * sizeof(int32_t) == sizeof(Enemy) &&
                  SHOT_FIELDS.size() * sizeof(int32_t) == sizeof(Shot),
              "every field of an Enemy and a Shot is in its saved list");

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

} // namespace

void encode_saved_game(uint8_t *bytes)
{
    for (size_t i = 0; i < SAVED_INTEGERS.size(); ++i) {
        put32(bytes + i * INT_SIZE, game.*SAVED_INTEGERS[i]);
    }
    put_records(bytes + ENEMIES_AT, game.enemies, ENEMY_FIELDS);
    put_records(bytes + PLAYER_SHOTS_AT, game.player_shots, SHOT_FIELDS);
    put_records(bytes + ENEMY_SHOTS_AT, game.enemy_shots, SHOT_FIELDS);
}

void decode_saved_game(const uint8_t *bytes, GameState &into)
{
    for (size_t i = 0; i < SAVED_INTEGERS.size(); ++i) {
        into.*SAVED_INTEGERS[i] = read_le32(bytes + i * INT_SIZE);
    }
    get_records(bytes + ENEMIES_AT, into.enemies, ENEMY_FIELDS);
    get_records(bytes + PLAYER_SHOTS_AT, into.player_shots, SHOT_FIELDS);
    get_records(bytes + ENEMY_SHOTS_AT, into.enemy_shots, SHOT_FIELDS);
}

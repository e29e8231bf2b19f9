// The saved game: "game.sav" holds the fields of the game in progress as
// little-endian 32-bit integers, "dump.scr" a BMP picture of the back buffer
// with the bunkers, ground and panel that exist nowhere else.
#include "app/saved_game.h"

#include <allegro.h>

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

#include "app/game_state.h"
#include "app/resources.h"
#include "play/level.h"
#include "play/level_table.h"
#include "play/score_panel.h"

namespace {

constexpr const char *SAVE_FILE = "game.sav";
constexpr const char *PICTURE_FILE = "dump.scr";
// Each file is written whole under a second name in the same folder and then
// renamed over the old one, so a failed or interrupted save never leaves a
// half-written file where a whole one was.
constexpr const char *SAVE_TEMP_FILE = "game.sav.tmp";
constexpr const char *PICTURE_TEMP_FILE = "dump.scr.tmp";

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

int32_t get32(const uint8_t *at)
{
    uint32_t bits = 0;
    for (size_t i = 0; i < INT_SIZE; ++i) {
        bits |= static_cast<uint32_t>(at[i]) << (8 * i);
    }
    return static_cast<int32_t>(bits);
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
            record.*field = get32(at);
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

void encode_game(uint8_t *bytes)
{
    for (size_t i = 0; i < SAVED_INTEGERS.size(); ++i) {
        put32(bytes + i * INT_SIZE, game.*SAVED_INTEGERS[i]);
    }
    put_records(bytes + ENEMIES_AT, game.enemies, ENEMY_FIELDS);
    put_records(bytes + PLAYER_SHOTS_AT, game.player_shots, SHOT_FIELDS);
    put_records(bytes + ENEMY_SHOTS_AT, game.enemy_shots, SHOT_FIELDS);
}

void decode_game(const uint8_t *bytes)
{
    for (size_t i = 0; i < SAVED_INTEGERS.size(); ++i) {
        game.*SAVED_INTEGERS[i] = get32(bytes + i * INT_SIZE);
    }
    get_records(bytes + ENEMIES_AT, game.enemies, ENEMY_FIELDS);
    get_records(bytes + PLAYER_SHOTS_AT, game.player_shots, SHOT_FIELDS);
    get_records(bytes + ENEMY_SHOTS_AT, game.enemy_shots, SHOT_FIELDS);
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
    return get32(bytes + field_offset(SAVED_INTEGERS, field));
}

template <typename Record, size_t Fields>
int32_t record_field(const uint8_t *record, const std::array<int32_t Record::*, Fields> &fields,
                     int32_t Record::*field)
{
    return get32(record + field_offset(fields, field));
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

// Reads "game.sav" into a buffer one byte longer than a saved game, so that a
// file that is too long shows as such. Returns the number of bytes read.
size_t read_save_file(uint8_t *buffer, size_t capacity)
{
    FILE *file = std::fopen(SAVE_FILE, "rb");
    if (file == nullptr) {
        return 0;
    }
    size_t size = std::fread(buffer, 1, capacity, file);
    std::fclose(file);
    return size;
}

bool sync_file(const char *name)
{
    int descriptor = open(name, O_RDONLY);
    if (descriptor < 0) {
        return false;
    }
    bool synced = fsync(descriptor) == 0;
    return close(descriptor) == 0 && synced;
}

bool write_bytes(const char *name, const uint8_t *bytes, size_t size)
{
    FILE *file = std::fopen(name, "wb");
    if (file == nullptr) {
        return false;
    }
    bool written = std::fwrite(bytes, 1, size, file) == size && std::fflush(file) == 0 &&
                   fsync(fileno(file)) == 0;
    return std::fclose(file) == 0 && written;
}

bool write_picture(const char *name)
{
    BITMAP *whole = create_sub_bitmap(game.back_buffer, 0, 0, game.screen_w, game.screen_h);
    if (whole == nullptr) {
        return false;
    }
    bool written = save_bmp(name, whole, nullptr) == 0;
    destroy_bitmap(whole);
    return written && sync_file(name);
}

// Only an uncompressed 8-bit picture of the screen's size, with all its
// pixels there, is handed to the BMP loader, which would otherwise allocate
// whatever a damaged header asks for or fill a short file's rows with junk.
bool picture_file_fits()
{
    uint8_t header[34];
    FILE *file = std::fopen(PICTURE_FILE, "rb");
    if (file == nullptr) {
        return false;
    }
    size_t size = std::fread(header, 1, sizeof header, file);
    long length = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    std::fclose(file);
    if (size != sizeof header || header[0] != 'B' || header[1] != 'M') {
        return false;
    }
    const int64_t pixels_at = get32(header + 10);
    const int32_t info_size = get32(header + 14);
    const int32_t width = get32(header + 18);
    const int32_t height = get32(header + 22);
    const int bits = header[28] | header[29] << 8;
    const int32_t compression = get32(header + 30);
    const int64_t pixel_bytes = int64_t{game.screen_w} * game.screen_h;
    return info_size >= 40 && width == game.screen_w &&
           (height == game.screen_h || height == -game.screen_h) && bits == 8 &&
           compression == 0 && pixels_at >= 54 && length >= pixels_at + pixel_bytes;
}

// Puts the saved picture in place of the back buffer. Without it the game
// still plays on: the level's fixed picture is drawn afresh instead, with the
// bunkers whole again.
void restore_picture()
{
    BITMAP *picture = picture_file_fits() ? load_bmp(PICTURE_FILE, nullptr) : nullptr;
    if (picture != nullptr && picture->w == game.screen_w && picture->h == game.screen_h &&
        bitmap_color_depth(picture) == 8) {
        destroy_bitmap(game.back_buffer);
        game.back_buffer = picture;
        return;
    }
    if (picture != nullptr) {
        destroy_bitmap(picture);
    }
    clear_bitmap(game.back_buffer);
    draw_score_panel();
    draw_ground();
}

}  // namespace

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

bool saved_game_available()
{
    // The title menu has always made sure an empty "game.sav" exists.
    if (FILE *file = std::fopen(SAVE_FILE, "ab")) {
        std::fclose(file);
    }
    std::array<uint8_t, SAVED_GAME_SIZE + 1> bytes;
    size_t size = read_save_file(bytes.data(), bytes.size());
    return saved_game_bytes_valid(bytes.data(), size);
}

void save_game()
{
    std::array<uint8_t, SAVED_GAME_SIZE> bytes;
    encode_game(bytes.data());
    // Both files are written before either replaces its old one, and the game
    // itself goes last: a failure anywhere keeps the previous save.
    if (write_picture(PICTURE_TEMP_FILE) &&
        write_bytes(SAVE_TEMP_FILE, bytes.data(), bytes.size()) &&
        std::rename(PICTURE_TEMP_FILE, PICTURE_FILE) == 0 &&
        std::rename(SAVE_TEMP_FILE, SAVE_FILE) == 0) {
        return;
    }
    unlink(PICTURE_TEMP_FILE);
    unlink(SAVE_TEMP_FILE);
}

bool load_saved_game()
{
    std::array<uint8_t, SAVED_GAME_SIZE + 1> bytes;
    size_t size = read_save_file(bytes.data(), bytes.size());
    if (!saved_game_bytes_valid(bytes.data(), size)) {
        return false;
    }
    decode_game(bytes.data());
    restore_picture();
    game.level_over = FLAG_FALSE;
    game.resume_pending = FLAG_TRUE;
    return true;
}

void clear_saved_game()
{
    // A file that cannot be opened is left as it is.
    for (const char *name : {SAVE_FILE, PICTURE_FILE}) {
        if (FILE *file = std::fopen(name, "wb")) {
            std::fclose(file);
        }
    }
}

// The saved game's two files: "game.sav" holds the fields of the game in
// progress, "dump.scr" a BMP picture of the back buffer with the bunkers,
// ground and panel that exist nowhere else.
#include "app/saved_game.h"

#include <allegro.h>

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

#include "app/game_state.h"
#include "app/saved_game_bytes.h"
#include "play/level.h"
#include "play/score_panel.h"

namespace {

constexpr const char *SAVE_FILE = "game.sav";
constexpr const char *PICTURE_FILE = "dump.scr";
// Each file is written whole under a second name in the same folder and then
// renamed over the old one, so a failed or interrupted save never leaves a
// half-written file where a whole one was.
constexpr const char *SAVE_TEMP_FILE = "game.sav.tmp";
constexpr const char *PICTURE_TEMP_FILE = "dump.scr.tmp";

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
    const int64_t pixels_at = read_le32(header + 10);
    const int32_t info_size = read_le32(header + 14);
    const int32_t width = read_le32(header + 18);
    const int32_t height = read_le32(header + 22);
    const int bits = header[28] | header[29] << 8;
    const int32_t compression = read_le32(header + 30);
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
    encode_saved_game(bytes.data());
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
    decode_saved_game(bytes.data());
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

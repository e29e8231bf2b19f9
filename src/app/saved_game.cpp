// The saved game's two files: "game.sav" holds the fields of the game in
// progress, "dump.scr" a BMP picture of the back buffer with the bunkers,
// ground and panel that exist nowhere else.
#include "app/saved_game.h"

#include <allegro.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <initializer_list>
#include <unistd.h>
#include <vector>

#include "app/game_state.h"
#include "app/saved_game_bytes.h"
#include "app/saved_game_check.h"
#include "file_guards/file_replace.h"
#include "file_guards/memory_packfile.h"
#include "file_guards/picture_check.h"
#include "file_guards/plain_file.h"

namespace
{

constexpr const char *SAVE_FILE = "game.sav";
constexpr const char *PICTURE_FILE = "dump.scr";
// Each file is written whole under a second name of this save's own beside
// the file its name leads to (through the player's links) and then renamed
// over the old one, so a failed or interrupted save never leaves a
// half-written file where a whole one was.
constexpr const char *TEMP_SUFFIX = ".tmp";
// A saved game is SAVED_GAME_SIZE bytes; a file far larger is not one.
constexpr size_t SAVE_FILE_LIMIT = size_t{1} << 20;

// The picture as the bytes of a BMP file, written whole with the game's file.
bool encode_picture(std::vector<uint8_t> &bytes)
{
    BITMAP *whole = create_sub_bitmap(game.back_buffer, 0, 0, game.screen_w, game.screen_h);
    if (whole == nullptr) {
        return false;
    }
    PACKFILE *file = open_memory_writing(bytes);
    bool encoded = file != nullptr && save_bmp_pf(file, whole, nullptr) == 0;
    if (file != nullptr) {
        pack_fclose(file);
    }
    destroy_bitmap(whole);
    return encoded;
}

// A writer of these bytes into a replacement's temporary.
std::function<bool(FILE *)> bytes_writer(const uint8_t *bytes, size_t size)
{
    return [bytes, size](FILE *file) { return std::fwrite(bytes, 1, size, file) == size; };
}

} // namespace

size_t read_save_file(uint8_t *buffer, size_t capacity)
{
    FILE *file = open_plain_stream(SAVE_FILE, SAVE_FILE_LIMIT);
    if (file == nullptr) {
        return 0;
    }
    size_t size = std::fread(buffer, 1, capacity, file);
    std::fclose(file);
    return size;
}

bool restore_saved_picture()
{
    // The library's BMP loader writes past its bitmap on a damaged picture.
    BITMAP *picture = load_checked_picture(PICTURE_FILE, game.screen_w, game.screen_h,
                                           EIGHT_BIT_PICTURE, nullptr);
    if (picture == nullptr) {
        return false;
    }
    destroy_bitmap(game.back_buffer);
    game.back_buffer = picture;
    return true;
}

bool saved_game_available()
{
    // The title menu has always made sure an empty "game.sav" exists. Made
    // without waiting on whatever may stand in its place.
    const int made = open(SAVE_FILE, O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (made >= 0) {
        close(made);
    }
    std::array<uint8_t, SAVED_GAME_SIZE + 1> bytes;
    size_t size = read_save_file(bytes.data(), bytes.size());
    return saved_game_bytes_valid(bytes.data(), size);
}

int save_game()
{
    std::array<uint8_t, SAVED_GAME_SIZE> bytes;
    encode_saved_game(bytes.data());
    std::vector<uint8_t> picture_bytes;
    FileReplacement picture;
    FileReplacement save;
    // Both files are written whole, with their old bits, before either
    // replaces its old one, and the game itself goes last, so a failed or
    // interrupted write keeps the previous save. (Only a rename failing
    // between the two would pair the new picture with the old game.)
    errno = 0;
    if (begin_file_replacement(PICTURE_FILE, TEMP_SUFFIX, picture) &&
        begin_file_replacement(SAVE_FILE, TEMP_SUFFIX, save) && encode_picture(picture_bytes) &&
        write_replacement(picture, bytes_writer(picture_bytes.data(), picture_bytes.size())) &&
        write_replacement(save, bytes_writer(bytes.data(), bytes.size())) &&
        keep_target_mode(picture) && keep_target_mode(save) && put_replacement_in_place(picture) &&
        put_replacement_in_place(save)) {
        return 0;
    }
    const int error = errno != 0 ? errno : EIO;
    abandon_file_replacement(picture);
    abandon_file_replacement(save);
    return error;
}

const char *save_failure_reason(int error)
{
    return write_failure_reason(error);
}

bool clear_saved_game()
{
    // Only a plain file is emptied; anything else, or a file that cannot be
    // opened, is left as it is.
    bool emptied = true;
    for (const char *name : {SAVE_FILE, PICTURE_FILE}) {
        const int file = open(name, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
        if (file < 0) {
            emptied = false;
            continue;
        }
        emptied = descriptor_is_plain_file(file, SIZE_MAX) && ftruncate(file, 0) == 0 && emptied;
        close(file);
    }
    return emptied;
}

void remove_stale_saved_game_temporaries()
{
    remove_stale_temporaries(SAVE_FILE, TEMP_SUFFIX);
    remove_stale_temporaries(PICTURE_FILE, TEMP_SUFFIX);
}

// The library without a display: memory bitmaps, datafiles, BMP loading and
// text all work under SYSTEM_NONE, which is all the file readers need.
#include "fuzz_support.h"

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/game_state.h"
#include "app/sprites.h"
#include "app/startup.h"

namespace
{

std::string private_folder;

void remove_private_folder()
{
    std::error_code ignored;
    std::filesystem::remove_all(private_folder, ignored);
}

// Every run writes a file, and a disk's file system flushes a file that is
// truncated and written again at its close: a memory file system, where the
// machine has one, keeps that from setting the pace.
std::string make_private_folder()
{
    for (const char *base : {"/dev/shm", "/tmp"}) {
        std::string folder = std::string(base) + "/quasmoor-fuzz.XXXXXX";
        if (mkdtemp(folder.data()) != nullptr) {
            return folder;
        }
    }
    std::perror("mkdtemp");
    std::exit(2);
}

} // namespace

void start_fuzz_game()
{
    const std::string folder = make_private_folder();
    private_folder = folder;
    std::atexit(remove_private_folder); // a crash keeps it, with what the run left
    for (const auto &entry : std::filesystem::directory_iterator(QUASMOOR_RUN_DIR)) {
        if (entry.path().filename() != "quasmoor") {
            std::filesystem::copy(entry.path(),
                                  std::filesystem::path(folder) / entry.path().filename());
        }
    }
    std::filesystem::current_path(folder);

    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(8);
    game.screen_w = 320;
    game.screen_h = 240;
    game.back_buffer = create_bitmap(game.screen_w, game.screen_h);
    clear_bitmap(game.back_buffer);
    game.font_data = load_datafile("font.dat");
    if (game.font_data == nullptr) {
        std::fprintf(stderr, "fuzz: font.dat did not load\n");
        std::exit(2);
    }
    game.main_font = static_cast<FONT *>(game.font_data[0].dat);
    load_palette();
    load_sprites();
}

void write_fuzz_file(const char *name, const uint8_t *data, size_t size)
{
    FILE *file = std::fopen(name, "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size) {
        std::perror(name);
        std::exit(2);
    }
    std::fclose(file);
}

void require_valid_back_buffer()
{
    BITMAP *b = game.back_buffer;
    if (b == nullptr || b->w != 320 || b->h != 240 || bitmap_color_depth(b) != 8) {
        std::fprintf(stderr, "fuzz: the back buffer is no longer a 320x240 8-bit bitmap\n");
        std::abort();
    }
}

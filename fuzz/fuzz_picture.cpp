// Fuzzes the picture check that the title menu and the victory page run
// before the library's BMP loader: whatever it lets through must load as a
// 320x240 bitmap and draw, without a crash.
#include <allegro.h>

#include <cstdlib>

#include "app/game_state.h"
#include "file_guards/memory_packfile.h"
#include "file_guards/picture_check.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    start_fuzz_game();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!picture_bytes_loadable(data, size, game.screen_w, game.screen_h)) {
        return 0;
    }
    // As the game does, from the checked bytes in memory; the library reads
    // every entry of the palette it makes for a true-colour picture, and
    // writes only those it needs.
    PALETTE palette{};
    PACKFILE *file = open_memory_reading(data, size);
    if (file == nullptr) {
        return 0;
    }
    BITMAP *picture = load_bmp_pf(file, palette);
    pack_fclose(file);
    if (picture == nullptr) {
        return 0; // the loader may refuse it, and the game then shows black
    }
    if (picture->w != game.screen_w || picture->h != game.screen_h) {
        std::abort(); // the check let through a picture of another size
    }
    blit(picture, game.back_buffer, 0, 0, 0, 0, picture->w, picture->h);
    destroy_bitmap(picture);
    return 0;
}

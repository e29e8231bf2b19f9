// Fuzzes "game.sav" as "Continue Game" reads it: the checks on the raw bytes,
// the loader, and a frame's drawing and erasing from whatever state it accepted.
#include <allegro.h>

#include <cstdlib>

#include "app/game_state.h"
#include "app/saved_game.h"
#include "app/saved_game_check.h"
#include "fuzz_support.h"
#include "play/continue_game.h"
#include "play/frame_drawing.h"
#include "play/score_panel.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    start_fuzz_game();
    save_game(); // a whole save, so "dump.scr" holds a good picture
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool valid = saved_game_bytes_valid(data, size);
    write_fuzz_file("game.sav", data, size);
    if (saved_game_available() != valid) {
        std::abort(); // the menu must offer exactly what the loader accepts
    }
    bool loaded = load_saved_game();
    if (loaded != valid) {
        std::abort();
    }
    require_valid_back_buffer();
    if (loaded) {
        draw_moving_objects();
        draw_score_panel();
        erase_moving_objects();
    }
    return 0;
}

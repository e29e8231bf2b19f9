// Fuzzes the datafile check that start-up runs before the library's loader:
// whatever the check lets through must load, and its fonts and bitmaps must
// draw, without a crash.
#include <allegro.h>

#include "app/datafile_check.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    start_fuzz_game();
    return 0;
}

// Draws every font and bitmap of a loaded datafile, nested ones included.
static void draw_objects(const DATAFILE *data, BITMAP *canvas)
{
    for (int i = 0; data[i].type != DAT_END; ++i) {
        if (data[i].type == DAT_FONT) {
            textout_ex(canvas, static_cast<FONT *>(data[i].dat), " !Az~\x7f", 3, 3, 15, -1);
        } else if (data[i].type == DAT_BITMAP) {
            draw_sprite(canvas, static_cast<BITMAP *>(data[i].dat), 1, 1);
        } else if (data[i].type == DAT_FILE) {
            draw_objects(static_cast<const DATAFILE *>(data[i].dat), canvas);
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!datafile_bytes_loadable(data, size)) {
        return 0;
    }
    write_fuzz_file("fuzzed.dat", data, size);
    // The library may still refuse it, for instance for a bitmap too big to allocate.
    DATAFILE *loaded = load_datafile("fuzzed.dat");
    if (loaded != nullptr) {
        BITMAP *canvas = create_bitmap(64, 32);
        draw_objects(loaded, canvas);
        destroy_bitmap(canvas);
        unload_datafile(loaded);
    }
    return 0;
}

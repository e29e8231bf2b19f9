// Fuzzes the datafile check that start-up runs before the library's loader:
// whatever the check lets through must load, its fonts, bitmaps and
// run-length sprites must draw, and every byte its other objects claim to
// hold must be there (the sanitizer watches the library's allocations too).
#include <allegro.h>

#include "file_guards/datafile_check.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    start_fuzz_game();
    return 0;
}

// Reads every byte of a block, so that a block shorter than it claims is
// reported.
static unsigned read_bytes(const void *block, size_t size)
{
    const auto *bytes = static_cast<const volatile unsigned char *>(block);
    unsigned sum = 0;
    for (size_t n = 0; n < size; ++n) {
        sum += bytes[n];
    }
    return sum;
}

// Draws or reads every object of a loaded datafile, nested ones included.
static unsigned use_objects(const DATAFILE *data, BITMAP *canvas)
{
    unsigned sum = 0;
    for (int i = 0; data[i].type != DAT_END; ++i) {
        if (data[i].type == DAT_FONT) {
            textout_ex(canvas, static_cast<FONT *>(data[i].dat), " !Az~\x7f", 3, 3, 15, -1);
        } else if (data[i].type == DAT_BITMAP) {
            draw_sprite(canvas, static_cast<BITMAP *>(data[i].dat), 1, 1);
        } else if (data[i].type == DAT_FILE) {
            sum += use_objects(static_cast<const DATAFILE *>(data[i].dat), canvas);
        } else if (data[i].type == DAT_RLE_SPRITE) {
            const auto *sprite = static_cast<RLE_SPRITE *>(data[i].dat);
            if (sprite->color_depth == bitmap_color_depth(canvas)) {
                draw_rle_sprite(canvas, sprite, 1, 1);
            }
            sum += read_bytes(sprite->dat, sprite->size);
        } else if (data[i].type == DAT_SAMPLE) {
            const auto *sample = static_cast<SAMPLE *>(data[i].dat);
            const size_t value_bytes = sample->bits == 8 ? 1 : 2;
            sum += read_bytes(sample->data, sample->len * (sample->stereo ? 2 : 1) * value_bytes);
        } else if (data[i].type == DAT_MIDI) {
            const auto *piece = static_cast<MIDI *>(data[i].dat);
            for (const auto &track : piece->track) {
                sum += read_bytes(track.data, track.len > 0 ? track.len : 0);
            }
        } else if (data[i].type != DAT_C_SPRITE && data[i].type != DAT_XC_SPRITE) {
            // A kind without a loader of its own: a block of its file size.
            sum += read_bytes(data[i].dat, data[i].size);
        }
    }
    return sum;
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
        use_objects(loaded, canvas);
        destroy_bitmap(canvas);
        unload_datafile(loaded);
    }
    return 0;
}

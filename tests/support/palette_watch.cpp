/*
 * Notes whether each palette sent before the first recorded frame is black, a later one
 * overwriting the note, and passes it on.
 */
#include "tests/support/palette_watch.h"

#include <allegro.h>

#include "tests/support/frame_recorder.h"
#include "tests/support/picture_compare.h"

extern "C" void __real_set_palette(const RGB *palette);

namespace
{

bool watching = false;
bool black_before_first_picture = false;

} // namespace

extern "C" void __wrap_set_palette(const RGB *palette)
{
    // Frames kept from an earlier recording also stop the noting until start_recording_frames()
    // clears them.
    if (watching && recorded_frames().empty()) {
        black_before_first_picture = palette_difference(palette, black_palette).empty();
    }
    __real_set_palette(palette);
}

void watch_palette_before_first_picture()
{
    black_before_first_picture = false;
    watching = true;
}

bool stop_watching_palette_was_black()
{
    watching = false;
    return black_before_first_picture;
}

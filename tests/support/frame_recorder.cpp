// The screen's blit from memory is routed through a recorder that keeps a
// copy of what is shown and then hands on to the display driver's own blit.
#include "tests/support/frame_recorder.h"

#include <allegro.h>

#include <utility>

namespace {

GFX_VTABLE *driver_vtable = nullptr;
GFX_VTABLE recording_vtable;
std::vector<RecordedFrame> frames;

void record_blit(BITMAP *source, BITMAP *dest, int source_x, int source_y, int dest_x,
                 int dest_y, int width, int height)
{
    // Each frame starts from the previous one, so a partial blit shows as such.
    RecordedFrame frame{dest->w, dest->h, {}};
    if (frames.empty()) {
        frame.pixels.assign(static_cast<size_t>(dest->w) * dest->h, 0);
    } else {
        frame.pixels = frames.back().pixels;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            frame.pixels[static_cast<size_t>(dest_y + y) * dest->w + dest_x + x] =
                static_cast<uint8_t>(getpixel(source, source_x + x, source_y + y));
        }
    }
    frames.push_back(std::move(frame));
    driver_vtable->blit_from_memory(source, dest, source_x, source_y, dest_x, dest_y, width,
                                    height);
}

}  // namespace

void start_recording_frames()
{
    frames.clear();
    if (driver_vtable == nullptr) {
        driver_vtable = screen->vtable;
        recording_vtable = *driver_vtable;
        recording_vtable.blit_from_memory = record_blit;
        screen->vtable = &recording_vtable;
    }
}

void stop_recording_frames()
{
    if (driver_vtable != nullptr) {
        screen->vtable = driver_vtable;
        driver_vtable = nullptr;
    }
}

const std::vector<RecordedFrame> &recorded_frames()
{
    return frames;
}

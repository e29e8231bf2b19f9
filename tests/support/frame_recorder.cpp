// The screen's blit from memory is routed through a recorder that keeps a
// copy of what is shown and then hands on to the display driver's own blit;
// the driver's retrace wait and the timer's rest are counted the same way.
#include "tests/support/frame_recorder.h"

#include <allegro.h>

#include <utility>

namespace
{

GFX_VTABLE *driver_vtable = nullptr;
GFX_VTABLE recording_vtable;
void (*driver_vsync)() = nullptr;
void (*timer_rest)(unsigned int, void (*)()) = nullptr;
bool capture_screen_at_rests = false;
bool inside_vsync = false;
std::vector<RecordedFrame> frames;
std::vector<RecordedWait> waits;

void record_vsync()
{
    waits.push_back(RecordedWait{frames.size(), true, 0});
    // The driver waits for the retrace with short rests of its own.
    inside_vsync = true;
    driver_vsync();
    inside_vsync = false;
}

void record_rest(unsigned int ms, void (*callback)())
{
    if (inside_vsync) {
        timer_rest(ms, callback);
        return;
    }
    if (capture_screen_at_rests) {
        RecordedFrame frame{screen->w, screen->h, {}};
        frame.pixels.resize(static_cast<size_t>(screen->w) * screen->h);
        for (int y = 0; y < screen->h; ++y) {
            for (int x = 0; x < screen->w; ++x) {
                frame.pixels[static_cast<size_t>(y) * screen->w + x] =
                    static_cast<uint8_t>(getpixel(screen, x, y));
            }
        }
        frames.push_back(std::move(frame));
    }
    waits.push_back(RecordedWait{frames.size(), false, ms});
    timer_rest(ms, callback);
}

void record_blit(BITMAP *source, BITMAP *dest, int source_x, int source_y, int dest_x, int dest_y,
                 int width, int height)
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

} // namespace

void start_recording_frames(bool screen_at_rests)
{
    frames.clear();
    waits.clear();
    capture_screen_at_rests = screen_at_rests;
    if (driver_vtable == nullptr) {
        driver_vtable = screen->vtable;
        recording_vtable = *driver_vtable;
        recording_vtable.blit_from_memory = record_blit;
        screen->vtable = &recording_vtable;
        // Both waits go through these hooks under X; a null one is never called.
        driver_vsync = gfx_driver->vsync;
        if (driver_vsync != nullptr) {
            gfx_driver->vsync = record_vsync;
        }
        timer_rest = timer_driver->rest;
        if (timer_rest != nullptr) {
            timer_driver->rest = record_rest;
        }
    }
}

void stop_recording_frames()
{
    if (driver_vtable != nullptr) {
        screen->vtable = driver_vtable;
        driver_vtable = nullptr;
        if (driver_vsync != nullptr) {
            gfx_driver->vsync = driver_vsync;
        }
        if (timer_rest != nullptr) {
            timer_driver->rest = timer_rest;
        }
    }
}

const std::vector<RecordedFrame> &recorded_frames()
{
    return frames;
}

const std::vector<RecordedWait> &recorded_waits()
{
    return waits;
}

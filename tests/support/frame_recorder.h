// Watches the screen for the in-process tests: every picture blitted to it
// while recording is kept, with the waits between them (for the retrace, or a
// rest), so a test can look at each step of an animation and at its pace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One picture as it went to the screen: palette indices, row by row.
struct RecordedFrame {
    int w;
    int h;
    std::vector<uint8_t> pixels;

    int at(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * w + x];
    }
};

// A wait while recording: for the retrace, or a rest() of ms milliseconds.
// frames_before counts the pictures recorded before it.
struct RecordedWait {
    std::size_t frames_before;
    bool retrace;
    unsigned ms;
};

// Between these two calls every blit from a memory bitmap to the screen is
// recorded (and still shown), and every vsync() and rest() (which still wait).
// Starting again forgets the earlier frames and waits. With screen_at_rests,
// each rest() also records the whole screen as a frame first: for animations
// drawn straight onto the screen.
void start_recording_frames(bool screen_at_rests = false);
void stop_recording_frames();
const std::vector<RecordedFrame> &recorded_frames();
const std::vector<RecordedWait> &recorded_waits();

// Watches the screen for the in-process tests: every picture blitted to it
// while recording is kept, so a test can look at each step of an animation.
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

// Between these two calls every blit from a memory bitmap to the screen is
// recorded (and still shown). Starting again forgets the earlier frames.
void start_recording_frames();
void stop_recording_frames();
const std::vector<RecordedFrame> &recorded_frames();

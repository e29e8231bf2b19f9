// For the tests of a screen that must first show itself whole in black and
// then fade in. A test binary that uses this is linked with
// --wrap=set_palette (tests/CMakeLists.txt): every palette sent passes here.
#pragma once

// From now on, notes whether the last palette sent before the first
// recorded picture (tests/support/frame_recorder.h) is black.
void watch_palette_before_first_picture();
// Stops watching; true when that palette was black.
bool stop_watching_palette_was_black();

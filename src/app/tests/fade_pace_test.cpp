// The pace of a fade, on a clock the test drives. The library's retrace clock
// is stopped, and every look the fade takes at the display switch moves the
// clock one tick on, so how long a fade lasts and which steps it shows are
// exact however busy the machine is. A switch of display mode in the middle
// of a fade is one such look that takes many ticks.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <allegro.h>
// For the library's retrace period, which the test lengthens to stop its clock.
#include <allegro/internal/aintern.h>

#include "app/present.h"
#include "tests/support/picture_compare.h"

// The binary is linked with --wrap for these: the display's switch check
// (C++, so by its mangled name) and the library's set_palette.
extern "C" {
bool __real__Z23switch_display_if_askedv();
}

namespace
{

struct ShownPalette {
    int tick;
    std::vector<RGB> colours;
};

std::vector<ShownPalette> shown;
int looks = 0;
int switch_at_look = 0; // 0: no switch
int switch_ticks = 0;

volatile int retrace_stopped = 0;
void note_last_library_tick()
{
    retrace_stopped = 1;
}
END_OF_FUNCTION(note_last_library_tick)

// The library adds its period to a countdown at each tick: one more tick
// with a period of years, and its clock stands still.
void stop_library_retrace()
{
    if (retrace_stopped) {
        return;
    }
    LOCK_FUNCTION(note_last_library_tick);
    LOCK_VARIABLE(retrace_stopped);
    retrace_proc = note_last_library_tick;
    _vsync_speed = LONG_MAX / 4;
    while (!retrace_stopped) {
        rest(1);
    }
    retrace_proc = nullptr;
}

// The step (0 = from, 64 = to) a shown palette is, or -1 if it is none.
int step_of(const std::vector<RGB> &colours, const PALETTE from, const PALETTE to)
{
    PALETTE step;
    for (int c = 0; c <= 64; ++c) {
        fade_interpolate(from, to, step, c, 0, PAL_SIZE - 1);
        if (palette_difference(colours.data(), step) == "") {
            return c;
        }
    }
    return -1;
}

struct Fade {
    int ticks;              // on the test's clock, from the call to its return
    std::vector<int> steps; // every palette shown, as its step
};

Fade fade_in_on_test_clock(const PALETTE to, int speed)
{
    stop_library_retrace();
    show_palette(black_palette);
    shown.clear();
    looks = 0;
    const int start = retrace_count;
    fade_in_palette(to, speed);
    Fade fade{retrace_count - start, {}};
    for (const ShownPalette &s : shown) {
        fade.steps.push_back(step_of(s.colours, black_palette, to));
    }
    // Steps 0 and 1 are the same colours (a component moves by less than one
    // of its 64 levels): a second step 0 is step 1.
    if (fade.steps.size() > 2 && fade.steps[0] == 0 && fade.steps[1] == 0) {
        fade.steps[1] = 1;
    }
    return fade;
}

std::string listed(const std::vector<int> &steps)
{
    std::string text;
    for (int step : steps) {
        text += std::to_string(step) + " ";
    }
    return text;
}

} // namespace

extern "C" bool __wrap__Z23switch_display_if_askedv()
{
    ++looks;
    if (looks == switch_at_look) {
        retrace_count += switch_ticks;
        __real__Z23switch_display_if_askedv();
        return true; // the mode is the same; the picture is shown again all the same
    }
    retrace_count += 1;
    return __real__Z23switch_display_if_askedv();
}

// The library's set_palette waits for the next retrace, which on this clock
// never comes by itself: the palette goes in without the wait.
extern "C" void __wrap_set_palette(const RGB *palette)
{
    shown.push_back({retrace_count, std::vector<RGB>(palette, palette + PAL_SIZE)});
    set_palette_range(palette, 0, PAL_SIZE - 1, FALSE);
}

// A fade out goes from the palette on the screen, whatever it is, to black.
TEST(FadePace, AFadeOutStartsFromThePaletteShown)
{
    PALETTE from;
    fill_palette(from, 7);
    stop_library_retrace();
    show_palette(from);
    shown.clear();
    looks = 0;
    fade_out_palette(16);
    ASSERT_GT(shown.size(), 2u);
    EXPECT_EQ(step_of(shown.front().colours, from, black_palette), 0);
    EXPECT_EQ(palette_difference(shown.back().colours.data(), black_palette), "");
}

// A fade lasts 128 ticks of the 70 Hz retrace divided by its speed (1 to 64;
// others count as the nearest), so 1.8 s at speed 1 and 1/35 s at 64. Each
// tick shows the step it has reached when that differs from the last, so the
// steps climb by at most the speed a tick, from the first palette to the last.
TEST(FadePace, EachSpeedTakesItsTicksAndClimbsStepByStep)
{
    struct Pace {
        int speed;
        int counts_as;
    };
    const Pace paces[] = {{1, 1},   {2, 2}, {3, 3},   {4, 4},   {5, 5},
                          {7, 7},   {8, 8}, {16, 16}, {32, 32}, {63, 63},
                          {64, 64}, {0, 1}, {-4, 1},  {65, 64}, {200, 64}};
    PALETTE to;
    fill_palette(to, 5);
    for (const Pace &pace : paces) {
        const Fade fade = fade_in_on_test_clock(to, pace.speed);
        const int ticks = (128 + pace.counts_as - 1) / pace.counts_as;
        const std::string what =
            "speed " + std::to_string(pace.speed) + ": steps " + listed(fade.steps);
        // The looks that show a step take a tick of their own, so the last
        // tick may be passed by one; the last palette's own look is one more.
        EXPECT_GE(fade.ticks, ticks + 1) << what;
        EXPECT_LE(fade.ticks, ticks + 2) << what;
        ASSERT_GE(fade.steps.size(), 2u) << what;
        EXPECT_EQ(fade.steps.front(), 0) << what;
        EXPECT_EQ(fade.steps.back(), 64) << what;
        for (size_t n = 1; n + 1 < fade.steps.size(); ++n) {
            EXPECT_GT(fade.steps[n], fade.steps[n - 1]) << what;
            EXPECT_LE(fade.steps[n] - fade.steps[n - 1], pace.counts_as) << what;
            EXPECT_LT(fade.steps[n], 64) << what << "(only the end shows the last palette)";
        }
    }
}

// A switch of mode takes its time out of the fade, whether the fade's own look
// takes it or the look of the palette it is showing: the steps go on from
// where they were, and the fade lasts that much longer.
TEST(FadePace, ASwitchInTheMiddleDoesNotSkipSteps)
{
    PALETTE to;
    fill_palette(to, 9);
    const Fade plain = fade_in_on_test_clock(to, 4);
    switch_ticks = 50;
    // Looks 1 and 2 are the fade's own and its first palette's; later ones
    // fall on either, as the steps come.
    for (int look : {1, 2, 3, 4, 19, 20, 21, 22}) {
        switch_at_look = look;
        const Fade broken = fade_in_on_test_clock(to, 4);
        switch_at_look = 0;
        const std::string what =
            "switch at look " + std::to_string(look) + ": steps " + listed(broken.steps);
        // The switch's own looks, as it shows its picture again, are its time too.
        EXPECT_GE(broken.ticks, plain.ticks + switch_ticks - 1) << what;
        EXPECT_LE(broken.ticks, plain.ticks + switch_ticks + 2) << what;
        EXPECT_EQ(broken.steps.back(), 64) << what;
        for (size_t n = 1; n + 1 < broken.steps.size(); ++n) {
            // The palette of the moment is shown again after the switch.
            EXPECT_GE(broken.steps[n], broken.steps[n - 1]) << what;
            EXPECT_LE(broken.steps[n] - broken.steps[n - 1], 4) << what;
        }
    }
}

// The player's hands on the scripted gamepad (test_support.h), for the tests
// of the screens: inputs held and let go among the scripted keys.
#pragma once

#include <allegro.h>

#include <functional>
#include <vector>

// The button other_button holds: neither the first button, Start, Back nor
// the settings button.
constexpr int OTHER_BUTTON = 2;

// The inputs a player reaches for, on a pad of the usual layout.
enum class PadInput {
    nothing,
    stick_up,
    stick_down,
    stick_left,
    stick_right,
    dpad_down,               // the last stick, as common pads report their d-pad
    stick_down_in_dead_zone, // a worn stick resting off centre
    button_0,
    start,
    back,
    other_button,
};

// Holds or lets go of one input on the pad's state.
void set_pad_input(JOYSTICK_INFO &pad, PadInput input, bool held);

// Steps among the scripted keys (change_pad): the input goes down, or is let
// go, at the wait's look after `polls` empty looks. `first`, when given, runs
// just before it goes down, to look at the screen at that moment.
void press_pad(PadInput input, int polls = 0, std::function<void()> first = nullptr);
void release_pad(PadInput input, int polls = 0);
// Pressed, then let go at the next look.
void push_pad(PadInput input, int polls = 0);

// A step that lets more time pass than a held direction waits before it
// repeats, the pad unchanged; the wait looks at the pad once more straight
// after it. A held input that wrongly repeats, or a held input set aside by a
// new screen that wrongly counts, pushes there.
void hold_past_repeat_delay();

// The scripted pad, connected with the usual Start and Back for as long as
// this lives, and taken away again however the test ends.
class ScriptedPad
{
  public:
    ScriptedPad();
    ~ScriptedPad();
    ScriptedPad(const ScriptedPad &) = delete;
    ScriptedPad &operator=(const ScriptedPad &) = delete;
};

// The ways a page waiting for any key is turned with the pad: an input pushed
// once the page shows, or one held since before it appeared, which has to be
// let go and pushed again.
struct PagePush {
    const char *name;
    PadInput input;
    bool held_before;
};
extern const std::vector<PagePush> PAGE_PUSHES;

// For a page about to appear: puts the pad at rest, holds the input now when
// it was held since before, keeps it held past the repeat delay and lets it go;
// then presses it after a few looks and leaves it held. `at_push` runs as it
// goes down.
void script_page_push(const PagePush &push, std::function<void()> at_push = nullptr);

// Inputs of the scripted gamepad as a player holds and lets go of them.
#include "tests/support/pad_steps.h"

#include <utility>

#include "desktop/gamepad.h"
#include "tests/support/test_support.h"

namespace
{

constexpr int FULL_TILT = 127;
constexpr int DPAD_STICK = SCRIPTED_PAD_STICKS - 1;

// Looks the page lets pass before the push: it waits for it, not at once.
constexpr int LOOKS_BEFORE_PUSH = 3;

// Writes only the axis's pos, not its d1 and d2 flags; letting go centres the axis at 0, whatever
// pos is passed.
void tilt(JOYSTICK_INFO &pad, int stick, int axis, int pos, bool held)
{
    pad.stick[stick].axis[axis].pos = held ? pos : 0;
}

void hold_button(JOYSTICK_INFO &pad, int button, bool held)
{
    pad.button[button].b = held ? 1 : 0;
}

} // namespace

void set_pad_input(JOYSTICK_INFO &pad, PadInput input, bool held)
{
    switch (input) {
    case PadInput::nothing:
        break;
    case PadInput::stick_up:
        tilt(pad, 0, 1, -FULL_TILT, held);
        break;
    case PadInput::stick_down:
        tilt(pad, 0, 1, FULL_TILT, held);
        break;
    case PadInput::stick_left:
        tilt(pad, 0, 0, -FULL_TILT, held);
        break;
    case PadInput::stick_right:
        tilt(pad, 0, 0, FULL_TILT, held);
        break;
    case PadInput::dpad_down:
        tilt(pad, DPAD_STICK, 1, FULL_TILT, held);
        break;
    case PadInput::stick_down_in_dead_zone:
        // Exactly PAD_DEAD_ZONE, the boundary value rather than one well inside it.
        tilt(pad, 0, 1, PAD_DEAD_ZONE, held);
        break;
    case PadInput::button_0:
        hold_button(pad, 0, held);
        break;
    case PadInput::start:
        hold_button(pad, USUAL_PAD_BUTTONS.start, held);
        break;
    case PadInput::back:
        hold_button(pad, USUAL_PAD_BUTTONS.back, held);
        break;
    case PadInput::other_button:
        hold_button(pad, OTHER_BUTTON, held);
        break;
    }
}

void press_pad(PadInput input, int polls, std::function<void()> first)
{
    // Nothing changes on the pad yet: the lambda runs inside a later keypressed(), so it owns
    // `first` and copies `input`.
    change_pad(
        [input, first = std::move(first)](JOYSTICK_INFO &pad) {
            if (first) {
                first();
            }
            set_pad_input(pad, input, true);
        },
        polls);
}

void release_pad(PadInput input, int polls)
{
    change_pad([input](JOYSTICK_INFO &pad) { set_pad_input(pad, input, false); }, polls);
}

void push_pad(PadInput input, int polls)
{
    press_pad(input, polls);
    // `polls` delays only the press; the release is a step of its own, made at the next
    // keypressed() that finds the buffer empty.
    release_pad(input);
}

void hold_past_repeat_delay()
{
    // The rest happens inside the keypressed() that runs this step, which then returns 0, so the
    // page's next look comes with the time already gone by.
    change_pad([](JOYSTICK_INFO &) { rest(PAD_REPEAT_DELAY_MS + 2 * PAD_REPEAT_INTERVAL_MS); });
}

ScriptedPad::ScriptedPad()
{
    connect_scripted_pad();
    use_pad_buttons(USUAL_PAD_BUTTONS);
}

ScriptedPad::~ScriptedPad()
{
    disconnect_scripted_pad();
}

const std::vector<PagePush> PAGE_PUSHES = {
    {"the first button", PadInput::button_0, false},
    {"Start", PadInput::start, false},
    {"Back", PadInput::back, false},
    {"another button", PadInput::other_button, false},
    {"the stick", PadInput::stick_down, false},
    {"the first button held since before the page", PadInput::button_0, true},
    {"Start held since before the page", PadInput::start, true},
    {"the stick held since before the page", PadInput::stick_down, true},
};

void script_page_push(const PagePush &push, std::function<void()> at_push)
{
    // Connecting zeroes joy[0], so an input left held by an earlier push does not carry over.
    connect_scripted_pad();
    if (push.held_before) {
        // Set at once rather than scripted, so it is already down before the page's first look.
        set_pad_input(joy[0], push.input, true);
        hold_past_repeat_delay();
        // With an otherwise empty script, look 1 rests, looks 2 to 4 pass, look 5 lets go, looks 6
        // to 8 pass and look 9 presses.
        release_pad(push.input, LOOKS_BEFORE_PUSH);
    }
    press_pad(push.input, LOOKS_BEFORE_PUSH, std::move(at_push));
}

// The gamepad: its state in play, its pushes as keys everywhere else.
#include "desktop/gamepad.h"

// Turns the library's state of the first joystick into held actions during play and into key codes
// on the other screens. Both paths start from pad_inputs_held, which flattens sticks and buttons
// into one array; gamepad_holds looks an action up in it, while next_pad_input compares it with
// the states kept in PadPushes and picks one push at most. gamepad_holds goes by the state last
// polled, so poll_gamepad has to run before it, whereas take_gamepad_push and
// take_gamepad_button_push poll for themselves.
const char *const GAMEPAD_HELP =
    "A gamepad connected when the game starts plays too: the d-pad or the left\n"
    "stick steers, the first button fires, Start pauses, Back saves the game and\n"
    "returns to the title menu (the settings page can give these other buttons);\n"
    "in the menus and pages the first button and Start act as ENTER, any button\n"
    "as any key. The fourth button (Y) opens the settings page from the title\n"
    "menu, as F1 does. Names are typed on the keyboard.\n";

namespace
{

constexpr const char *PAD_DEVICE = "/dev/input/js0";

// RELEASED has to stay first: a fresh PadPushes is filled with zeros and must start with every
// input let go.
enum InputState { RELEASED, PUSHED, IGNORED };

PadButtonRoles roles_in_use = USUAL_PAD_BUTTONS;
PadButtons play_buttons_in_use = default_pad_buttons(USUAL_PAD_BUTTONS);
PadPushes pushes_in_use;
int pad_device = -1;           // the game's own look at the device
bool pad_lost_in_play = false; // pulled out during play, not yet answered

bool pad_connected()
{
    return num_joysticks > 0;
}

// Reads the pad's state; false when there is none, or it was pulled out
// just now. The library does not notice a pad pulled out: it would keep the
// last state, a direction or button held for good.
bool poll_pad()
{
    if (!pad_connected()) {
        return false;
    }
    poll_joystick();
    if (pad_device_gone(pad_device)) {
        lose_gamepad();
        return false;
    }
    return true;
}

// The left stick is the first pair of axes; the d-pad of common pads the last.
int stick_x(const JOYSTICK_INFO &pad, int stick)
{
    return pad.stick[stick].num_axis > 0 ? pad.stick[stick].axis[0].pos : 0;
}

int stick_y(const JOYSTICK_INFO &pad, int stick)
{
    // A stick with a single axis has no vertical part and reads as centred.
    return pad.stick[stick].num_axis > 1 ? pad.stick[stick].axis[1].pos : 0;
}

bool button_held(const JOYSTICK_INFO &pad, int button)
{
    // The range check lets pad_inputs_held ask for every button up to the library's maximum; those
    // the pad lacks count as not held.
    return button >= 0 && button < pad.num_buttons && pad.button[button].b != 0;
}

} // namespace

void install_gamepad()
{
    // No pad: the library's complaint is not the player's concern.
    if (install_joystick(JOY_TYPE_AUTODETECT) != 0 || num_joysticks == 0) {
        return;
    }
    pad_device = open_pad_device(PAD_DEVICE);
    use_pad_buttons(pad_button_roles(pad_device));
}

void lose_gamepad()
{
    remove_joystick();
    // pad_connected goes by this count, so from here on poll_pad and gamepad_holds return before
    // they look at joy[0].
    num_joysticks = 0;
}

void use_pad_buttons(PadButtonRoles roles)
{
    roles_in_use = roles;
    // This replaces whatever use_pad_play_buttons set, so the player's own buttons have to be
    // given after this call.
    play_buttons_in_use = default_pad_buttons(roles);
}

PadButtonRoles pad_buttons_roles_in_use()
{
    return roles_in_use;
}

void use_pad_play_buttons(const PadButtons &buttons)
{
    play_buttons_in_use = buttons;
}

const PadButtons &pad_play_buttons_in_use()
{
    return play_buttons_in_use;
}

bool gamepad_connected()
{
    return pad_connected();
}

void poll_gamepad()
{
    // The connection is tested first because poll_pad also returns false when there was no pad at
    // all; only the poll that finds the loss sets the flag.
    if (pad_connected() && !poll_pad()) {
        pad_lost_in_play = true;
    }
}

bool take_gamepad_loss()
{
    const bool lost = pad_lost_in_play;
    pad_lost_in_play = false;
    return lost;
}

PadHeld pad_inputs_held(const JOYSTICK_INFO &pad)
{
    PadHeld held{};
    const int sticks = pad.num_sticks < MAX_JOYSTICK_STICKS ? pad.num_sticks : MAX_JOYSTICK_STICKS;
    // With one stick both entries are 0 and it is read twice to the same result; with none the
    // second entry is -1 and is skipped.
    for (int stick : {0, sticks - 1}) {
        if (stick < 0) {
            continue;
        }
        held[PAD_LEFT] = held[PAD_LEFT] || stick_x(pad, stick) < -PAD_DEAD_ZONE;
        held[PAD_RIGHT] = held[PAD_RIGHT] || stick_x(pad, stick) > PAD_DEAD_ZONE;
        held[PAD_UP] = held[PAD_UP] || stick_y(pad, stick) < -PAD_DEAD_ZONE;
        held[PAD_DOWN] = held[PAD_DOWN] || stick_y(pad, stick) > PAD_DEAD_ZONE;
    }
    for (int button = 0; button < MAX_JOYSTICK_BUTTONS; ++button) {
        held[PAD_DIRECTIONS + button] = button_held(pad, button);
    }
    return held;
}

bool gamepad_holds(PlayAction action)
{
    if (!pad_connected()) {
        return false;
    }
    const PadHeld held = pad_inputs_held(joy[0]);
    switch (action) {
    case ACTION_LEFT:
        return held[PAD_LEFT];
    case ACTION_RIGHT:
        return held[PAD_RIGHT];
    default:
        break;
    }
    for (int pad_action = 0; pad_action < PAD_ACTIONS; ++pad_action) {
        const int button = play_buttons_in_use[pad_action];
        // An action whose button is negative or out of range finds no match here and counts as not
        // held.
        if (PAD_ACTION_PLAY[pad_action] == action && button >= 0 && button < MAX_JOYSTICK_BUTTONS) {
            return held[PAD_DIRECTIONS + button];
        }
    }
    return false;
}

int pad_push_code(int input, PadButtonRoles roles)
{
    constexpr int ENTER = (KEY_ENTER << 8) | '\r';
    constexpr int ESCAPE = (KEY_ESC << 8) | 27;
    switch (input) {
    case PAD_UP:
        return KEY_UP << 8;
    case PAD_DOWN:
        return KEY_DOWN << 8;
    case PAD_LEFT:
        return KEY_LEFT << 8;
    case PAD_RIGHT:
        return KEY_RIGHT << 8;
    default:
        break;
    }
    const int button = input - PAD_DIRECTIONS;
    // The order of these tests decides: button 0 gives ENTER even if roles.back is 0 too, and
    // button 3 opens the settings only when it is neither Start nor Back.
    if (button == 0 || button == roles.start) {
        return ENTER;
    }
    if (button == roles.back) {
        return ESCAPE;
    }
    if (button == PAD_SETTINGS_BUTTON) {
        return PAD_SETTINGS_CODE;
    }
    return PAD_OTHER_BUTTON_CODE;
}

int next_pad_input(PadPushes &pushes, const PadHeld &held, int now_ms)
{
    int pushed = -1;
    for (int input = 0; input < PAD_INPUTS; ++input) {
        int &state = pushes.state[input];
        if (!held[input]) {
            state = RELEASED;
            continue;
        }
        // Once an input is chosen, the loop goes on only to note releases. Another input newly
        // down stays RELEASED, so the next call can still push it if it is held.
        if (pushed >= 0 || state == IGNORED) {
            continue;
        }
        if (state == RELEASED) {
            state = PUSHED;
            pushes.next_repeat[input] = now_ms + PAD_REPEAT_DELAY_MS;
            pushed = input;
        } else if (input < PAD_DIRECTIONS && now_ms - pushes.next_repeat[input] >= 0) {
            // Counting from the due time rather than from now keeps the pace even: a push at 1000
            // is due again at 1500, and a look at 1510 sets the next to 1540. A look at 1700 would
            // also give 1540, already past, so it becomes 1740.
            pushes.next_repeat[input] += PAD_REPEAT_INTERVAL_MS;
            // After a long wait in between, repeats go on from now, not in a burst.
            if (now_ms - pushes.next_repeat[input] >= 0) {
                pushes.next_repeat[input] = now_ms + PAD_REPEAT_INTERVAL_MS;
            }
            pushed = input;
        }
    }
    return pushed;
}

int next_pad_push(PadPushes &pushes, const PadHeld &held, int now_ms, PadButtonRoles roles)
{
    const int input = next_pad_input(pushes, held, now_ms);
    return input < 0 ? 0 : pad_push_code(input, roles);
}

void ignore_held_inputs(PadPushes &pushes, const PadHeld &held)
{
    for (int input = 0; input < PAD_INPUTS; ++input) {
        pushes.state[input] = held[input] ? IGNORED : RELEASED;
    }
}

// Shares pushes_in_use with take_gamepad_button_push, so a push taken through one is not given
// again by the other.
int take_gamepad_push(int now_ms)
{
    if (!poll_pad()) {
        return 0;
    }
    return next_pad_push(pushes_in_use, pad_inputs_held(joy[0]), now_ms, roles_in_use);
}

int take_gamepad_button_push(int now_ms)
{
    if (!poll_pad()) {
        return -1;
    }
    const int input = next_pad_input(pushes_in_use, pad_inputs_held(joy[0]), now_ms);
    // The -1 for no push is below PAD_DIRECTIONS as well, so one test covers it and the
    // directions; input 4 is button 0.
    return input < PAD_DIRECTIONS ? -1 : input - PAD_DIRECTIONS;
}

void forget_gamepad_pushes()
{
    if (!poll_pad()) {
        return;
    }
    ignore_held_inputs(pushes_in_use, pad_inputs_held(joy[0]));
}

// A gamepad, when one is connected as the game starts. In play it steers with
// the d-pad or the left stick, fires with the first button, pauses with Start
// and leaves with Back, as the keys do. Elsewhere its pushes reach the
// screens as keys: the directions as the arrow keys, the first button and
// Start as ENTER, Back as ESC, any other button as a key without a meaning.
// Without a pad none of this does anything; a pad pulled out is gone until
// the game starts again.
#pragma once

#include <allegro.h>

#include <array>

#include "desktop/key_bindings.h"
#include "desktop/pad_buttons.h"
#include "desktop/pad_device.h"

// A stick counts as pushed past about a third of its travel (the library's
// positions run from -128 to 128), so a worn stick resting off centre steers nothing.
constexpr int PAD_DEAD_ZONE = 42;

// A direction held outside play repeats as a held key does: first after
// this long, then at this pace.
constexpr int PAD_REPEAT_DELAY_MS = 500;
constexpr int PAD_REPEAT_INTERVAL_MS = 40;

// The fourth button (Y on the common pads), unless it is Start or Back,
// opens the settings page from the title menu as F1 does, and gives F1
// everywhere outside play.
constexpr int PAD_SETTINGS_BUTTON = 3;
constexpr int PAD_SETTINGS_CODE = KEY_F1 << 8;

// What a button other than the first, Start, Back and the settings button gives outside play: no
// key the game knows (it closes the pause box and turns a page, as any key).
constexpr int PAD_OTHER_BUTTON_CODE = KEY_MAX << 8;

// The inputs outside play: four directions, then the buttons.
enum PadDirection { PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT, PAD_DIRECTIONS };
constexpr int PAD_INPUTS = PAD_DIRECTIONS + MAX_JOYSTICK_BUTTONS;
using PadHeld = std::array<bool, PAD_INPUTS>;

// Each input's progress from one look to the next.
struct PadPushes {
    std::array<int, PAD_INPUTS> state{};       // released, pushed or ignored
    std::array<int, PAD_INPUTS> next_repeat{}; // directions: when the next repeat is due
};

// What --help says of the pad.
extern const char *const GAMEPAD_HELP;

// Called once at start-up, after the keyboard: finds a pad, says nothing
// when there is none.
void install_gamepad();

// Which buttons are Start and Back; set by install_gamepad. The buttons of
// play become the usual ones for them.
void use_pad_buttons(PadButtonRoles roles);
PadButtonRoles pad_buttons_roles_in_use();

// The buttons that fire, pause and leave in play, from now on.
void use_pad_play_buttons(const PadButtons &buttons);
const PadButtons &pad_play_buttons_in_use();

// Whether a pad is connected (and not pulled out since).
bool gamepad_connected();

// Reads the pad's state from the library (nothing without a pad). A pad
// pulled out is let go of for good, and play hears of it once.
void poll_gamepad();

// In play: true once after the pad was pulled out; play pauses then, as
// when the window loses the keyboard.
bool take_gamepad_loss();

// The pad is gone: from now on the game is the keyboard game, every input
// of the pad let go. Called when the kernel says the pad was pulled out.
void lose_gamepad();

// In play: whether the pad holds an action, from the state last polled.
bool gamepad_holds(PlayAction action);

// Which inputs a pad's state holds: a direction from the left stick or the
// d-pad, each button as it is.
PadHeld pad_inputs_held(const JOYSTICK_INFO &pad);

// The key a push of this input gives outside play.
int pad_push_code(int input, PadButtonRoles roles);

// The next input among `held` to push at `now_ms`, or -1. An input pushes
// when it goes down, a direction again while it stays down; an ignored input
// first has to be let go.
int next_pad_input(PadPushes &pushes, const PadHeld &held, int now_ms);

// The next push among `held` at `now_ms`, as a key (scancode << 8 |
// character), or 0.
int next_pad_push(PadPushes &pushes, const PadHeld &held, int now_ms, PadButtonRoles roles);

// Marks every input held now as ignored until it is let go.
void ignore_held_inputs(PadPushes &pushes, const PadHeld &held);

// Outside play: polls the pad and returns its next push as a key, or 0.
int take_gamepad_push(int now_ms);

// Outside play: polls the pad and returns the button it has just pushed
// (numbered from 0), or -1; a direction pushed is used up and gives -1.
int take_gamepad_button_push(int now_ms);

// A new screen: inputs held as it appears count only once let go, as the
// keyboard buffer is emptied for it.
void forget_gamepad_pushes();

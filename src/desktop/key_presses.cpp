// The keys as the keyboard sends them: the library reports each of the
// desktop's repeats as a new press and forgets the keys held when its window
// changes; this keeps what is physically down beside it.
#include "desktop/key_presses.h"

#include <allegro.h>
// After allegro.h, as it asks: the library's own X display and key map.
#include <xalleg.h>

namespace
{

constexpr int SCANCODES = KEY_MAX;

// Written by the library's input thread, read by the game's.
volatile char down[SCANCODES]{};
volatile char repeated[SCANCODES]{};
volatile char held_through_switch[SCANCODES]{};
volatile char stale[SCANCODES]{};
// While a new window settles, the library makes up a release of every key
// when the old one loses the keyboard: releases are then not believed.
volatile int settling = 0;

// The low-level callback sees every press and release before anything else
// does; a release carries the 0x80 bit.
void follow_key(int code)
{
    const int scancode = code & 0x7f;
    if (scancode <= 0 || scancode >= SCANCODES) {
        return;
    }
    if ((code & 0x80) != 0) {
        if (settling != 0) {
            return;
        }
        down[scancode] = 0;
        repeated[scancode] = 0;
        held_through_switch[scancode] = 0;
        stale[scancode] = 0;
        return;
    }
    repeated[scancode] = down[scancode];
    down[scancode] = 1;
}
END_OF_FUNCTION(follow_key)

bool valid(int scancode)
{
    return scancode > 0 && scancode < SCANCODES;
}

} // namespace

void install_key_press_tracking()
{
    LOCK_FUNCTION(follow_key);
    LOCK_VARIABLE(down);
    LOCK_VARIABLE(repeated);
    LOCK_VARIABLE(held_through_switch);
    LOCK_VARIABLE(stale);
    LOCK_VARIABLE(settling);
    keyboard_lowlevel_callback = follow_key;
}

bool press_is_repeat(int scancode)
{
    return valid(scancode) && repeated[scancode] != 0;
}

void learn_keys_held()
{
    char keymap[32] = {};
    if (_xwin.display == nullptr) {
        return;
    }
    XLOCK();
    XQueryKeymap(_xwin.display, keymap);
    XUNLOCK();
    char now_down[SCANCODES] = {};
    for (int keycode = 0; keycode < 256; ++keycode) {
        const int scancode = _xwin.keycode_to_scancode[keycode];
        if ((keymap[keycode / 8] & (1 << (keycode % 8))) != 0 && valid(scancode)) {
            now_down[scancode] = 1;
        }
    }
    // Key by key, so a repeat arriving meanwhile never finds its key up. A
    // key let go while no window of the game had the keyboard is up now.
    for (int scancode = 1; scancode < SCANCODES; ++scancode) {
        down[scancode] = now_down[scancode];
        held_through_switch[scancode] = now_down[scancode];
        if (now_down[scancode] == 0) {
            repeated[scancode] = 0;
            stale[scancode] = 0;
        }
    }
}

bool key_held_through_switch(int scancode)
{
    return valid(scancode) && held_through_switch[scancode] != 0;
}

void mark_held_keys_stale()
{
    for (int scancode = 1; scancode < SCANCODES; ++scancode) {
        stale[scancode] = down[scancode];
    }
}

bool key_is_stale(int scancode)
{
    return valid(scancode) && stale[scancode] != 0;
}

void forget_keys_held()
{
    for (int scancode = 1; scancode < SCANCODES; ++scancode) {
        down[scancode] = 0;
        repeated[scancode] = 0;
        held_through_switch[scancode] = 0;
        stale[scancode] = 0;
    }
}

void begin_settling()
{
    settling = 1;
}

bool is_settling()
{
    return settling != 0;
}

void end_settling()
{
    settling = 0;
    learn_keys_held();
}

// Play's input, gathered from the keyboard, the pad and the window: the rules
// of play ask what is held and whether to pause, never which device said so.
#include "app/play_input.h"

#include <allegro.h>

#include "desktop/display.h"
#include "desktop/gamepad.h"

void poll_play_input()
{
    // Each key is read at its own step, as the library reports it then.
    poll_keyboard();
    poll_gamepad();
}

bool play_action_held(PlayAction action)
{
    return keys_hold(action) || gamepad_holds(action);
}

bool take_pause_request()
{
    // Both are taken each time, so neither is left to pause play twice.
    const bool focus_lost = take_focus_loss();
    const bool pad_lost = take_gamepad_loss();
    return focus_lost || pad_lost;
}

void forget_pause_requests()
{
    forget_focus_loss();
}

// What play reads of the player: the actions held, by the player's keys or
// the pad, and the pauses the desktop asks for. Play sees the keyboard, the
// pad and the window only through here.
#pragma once

#include "desktop/key_bindings.h"

// Called by handle_input once a frame, before any action is looked at: reads
// the keyboard and the pad as they are now.
void poll_play_input();

// True while a key of the action, or the pad, holds it (as last polled).
bool play_action_held(PlayAction action);

// True once after the window lost the keyboard or the pad was pulled out:
// the player is elsewhere, and play pauses as with the pause key.
bool take_pause_request();

// Called when the pause box closes: it was the answer to any loss of the
// keyboard while it stood.
void forget_pause_requests();

// Waiting for a key without keeping a core busy. A gamepad's pushes count as
// keys here (desktop/gamepad.h); the pages see the pad only through here.
#pragma once

// Blocks until a key is in the keyboard buffer or the pad is pushed, and
// returns it as readkey() does (scancode << 8 | character). Called by every
// screen that waits for a key; a screen where only a key pressed once it
// shows counts calls forget_pending_input() first.
int wait_for_key();

// As wait_for_key, but returns 0 as soon as the display was switched (the
// switch keys are served here too), for a page that shows the display's mode.
int wait_for_key_or_switch();

// Blocks until the pad pushes a button, and returns its number (from 0); -1
// when a key is pressed first (that key is used up). A direction pushed on
// the pad counts for nothing.
int wait_for_pad_button();

// Empties the keyboard buffer and sets aside whatever the pad holds: only a
// key pressed or a pad input pushed from now on counts (a key held now, and
// repeated by the desktop, counts once it is let go and pressed again).
void forget_pending_input();

// Sets aside whatever the pad holds, leaving the keyboard buffer alone: a
// pad input held as a screen appears counts only once let go.
void forget_held_pad_inputs();

// True when a key is waiting in the buffer (left there) or the pad has just
// been pushed (that push is used up).
bool key_or_push_waiting();

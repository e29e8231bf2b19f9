// Waiting for a key without keeping a core busy.
#pragma once

// Blocks until a key is in the keyboard buffer and returns it as readkey()
// does (scancode << 8 | character). Called by every screen that waits for a
// key; a screen where only a key pressed once it shows counts empties the
// buffer with clear_keybuf() first.
int wait_for_key();

// What the keyboard really does, beyond the library's key array: which press
// is the desktop repeating a held key, which keys stay held through a change
// of mode, and which keys were already held when a page opened.
#pragma once

// Called once, after the keyboard starts: follows every key going down and up.
void install_key_press_tracking();

// For the keyboard callback, which runs after the tracking has seen the same
// press: true when that latest press of `scancode` came while the key was
// already down, i.e. the desktop's repeat of a held key.
bool press_is_repeat(int scancode);

// Called after every mode set: asks the X server which keys are down now, as
// the library forgets them when its window changes. A key found down counts
// as held until it goes up.
void learn_keys_held();

// Around a change of mode: from before it until the new window has settled,
// releases are not believed (the library makes one up for every key held
// when its old window goes); at the end the server says again what is down.
void begin_settling();
bool is_settling();
void end_settling();

// True while a key found down by learn_keys_held has not gone up since.
bool key_held_through_switch(int scancode);

// Called when a page starts waiting for a new key: the repeats of a key held
// now are not new keys, until it goes up. True of a scancode marked so.
void mark_held_keys_stale();
bool key_is_stale(int scancode);

// Called when the window really lost the keyboard: what is held is no longer
// known (a key may go up elsewhere), so nothing counts as held.
void forget_keys_held();

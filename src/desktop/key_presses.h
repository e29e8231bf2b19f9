// What the keyboard really does, beyond the library's key array: which press
// is the desktop repeating a held key, which keys stay held through a change
// of mode, and which keys were already held when a page opened.
#pragma once

// Called once, after the keyboard starts: follows every key going down and up.
void install_key_press_tracking();

// For the key callback, for each press it is given: how that press was when
// it happened. `repeat`: the key was already down (the desktop's repeat of a
// held key), as is a press the low-level callback never saw while its key
// was down or just after it went up; `stale`: the key was held as a page
// opened and not let go since.
struct PressVerdict {
    bool repeat;
    bool stale;
};
PressVerdict take_press_verdict(int scancode);

// Whether the latest press of a key was a repeat, as the tracking saw it last.
bool press_is_repeat(int scancode);

// Called after every mode set: asks the X server which keys are down now, as
// the library forgets them when its window changes. A key the game saw go
// down and the server finds still down counts as held until it goes up; a
// key that went up meanwhile is up.
void learn_keys_held();

// The library lets go of every key it holds at each change of the keyboard
// focus, and a window that lost the keyboard never hears of the real
// releases, which go to other windows. note_focus_change (the library's focus
// callbacks, which run just before it lets go) marks those releases as made
// up; note_keyboard_back (on the focus's return) also has
// follow_keyboard_back, on the game's thread, ask the server what is down (a
// round trip, which allocates: only in the waits for a key, never in a frame
// of play).
void note_focus_change();
void note_keyboard_back();
void follow_keyboard_back();

// Around a change of mode, while the focus callbacks are not installed: from
// begin_settling no release is believed, until settle_keyboard has waited
// for the new window to take the keyboard (at most `longest_ms`) and asked the
// server; end_settling ends it and asks at once.
void begin_settling();
bool is_settling();
void end_settling();
void settle_keyboard(int longest_ms);

// True while a key found down by learn_keys_held has not gone up since.
bool key_held_through_switch(int scancode);

// Called when a page starts waiting for a new key: the repeats of a key held
// now are not new keys, until it goes up. key_is_stale: true of a key marked
// so, now.
void mark_held_keys_stale();
bool key_is_stale(int scancode);

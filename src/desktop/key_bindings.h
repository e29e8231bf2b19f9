// The keys of play: which keys move the ship, fire, pause and leave. The
// player may choose them in the settings file's [keys] section, e.g.
//
//   [keys]
//   fire = SPACE LCONTROL
//
// naming each key as the library does (its KEY_ constant without the prefix,
// in any case). The defaults are the keys the game always had.
#pragma once

#include <array>
#include <string>

// What the player does in play.
enum PlayAction { ACTION_LEFT, ACTION_RIGHT, ACTION_FIRE, ACTION_PAUSE, ACTION_QUIT, ACTION_COUNT };

struct PlayActionInfo {
    const char *name;    // the entry in [keys]
    const char *meaning; // what --help says it does
    int default_key;
};

extern const std::array<PlayActionInfo, ACTION_COUNT> PLAY_ACTIONS;

// At most this many keys for one action; 0 marks an unused place.
constexpr int KEYS_PER_ACTION = 4;
using ActionKeys = std::array<int, KEYS_PER_ACTION>;
using KeyBindings = std::array<ActionKeys, ACTION_COUNT>;

KeyBindings default_key_bindings();

// The scancode of a key's name, case aside; 0 for a name the library lacks.
int key_scancode(const std::string &name);
// The name of a scancode, "" for none.
const char *key_name(int scancode);

// The bindings the [keys] section of `settings_text` gives. An action without
// an entry keeps its default. An entry that names no key, a name no key has,
// more keys than an action takes, F11 (it switches the display), or a key that
// another action has too gives the action its default keys back, with a line
// in `complaints` saying why, so the game always stays playable.
KeyBindings read_key_bindings(const std::string &settings_text, std::string &complaints);

// The bindings the settings file's text gives (as read_settings_text gives
// it); each complaint goes to standard error as a line of its own.
KeyBindings read_key_settings(const std::string &settings_text);

// For --help: a line for each action, with its entry's name, its keys and
// what it does.
std::string describe_key_bindings(const KeyBindings &bindings);

// The bindings in force during play; the defaults until set.
void use_key_bindings(const KeyBindings &bindings);
const KeyBindings &key_bindings_in_use();

// The [keys] section's lines for these bindings, each key by its name, so
// that read_key_bindings reads them back as they are.
std::string key_section_body(const KeyBindings &bindings);

// Writes the bindings' [keys] section to the settings file, keeping every
// other section. False when it could not be written; the old file is kept.
bool write_key_bindings(const KeyBindings &bindings);

// True while any key of the action is held (by the library's key array, or
// held through a change of mode since before it); Enter held with Alt counts
// for no action, as it switches the display.
bool keys_hold(PlayAction action);

// The settings page as plain data: its entries in order, the highlight moved
// among them, each entry's choice changed, a key or a pad button chosen for
// an action (and swapped with the action that had it), and every entry back
// to its default. The pad's entries are there only with a pad connected.
// The page shows the model and carries out what each change asks.
#pragma once

#include <string>

#include "app/settings_access.h"

enum SettingsEntry {
    SETTING_SCREEN,
    SETTING_SCALE,
    SETTING_SOUND,
    SETTING_FIRST_KEY, // the keys of play, in the order of PlayAction
    SETTING_FIRST_PAD_BUTTON = SETTING_FIRST_KEY + ACTION_COUNT, // in the order of PadAction
    SETTING_DEFAULTS = SETTING_FIRST_PAD_BUTTON + PAD_ACTIONS,
    SETTING_ENTRIES,
};

struct SettingsModel {
    int highlighted = SETTING_SCREEN;
    DisplayChoice display;  // scale 0 meaning the largest that fits
    int largest_window = 1; // the largest scale that fits a window
    int largest_full = 1;   // and full screen
    int volume = SOUND_VOLUME_DEFAULT;
    KeyBindings keys = default_key_bindings();
    bool pad = false; // a pad is connected, and its entries shown
    PadButtons pad_buttons = default_pad_buttons(USUAL_PAD_BUTTONS);
    PadButtons pad_defaults = default_pad_buttons(USUAL_PAD_BUTTONS);
};

// What a step changed, for the page to carry out and keep.
enum SettingsChange {
    CHANGED_NOTHING = 0,
    CHANGED_DISPLAY = 1,
    CHANGED_VOLUME = 2,
    CHANGED_KEYS = 4,
    CHANGED_PAD_BUTTONS = 8,
    CHANGED_ALL = CHANGED_DISPLAY | CHANGED_VOLUME | CHANGED_KEYS | CHANGED_PAD_BUTTONS,
};

// The model of the settings in force, highlighting the first entry. A scale,
// volume or pad button out of range shows as its default.
SettingsModel settings_model(const SettingsInForce &in_force, int largest_window, int largest_full);

// Whether the page shows the entry: the pad's only with a pad.
bool setting_shown(const SettingsModel &model, int entry);

// The entries shown, counted.
int settings_shown(const SettingsModel &model);

// Up and Down: one entry shown, without wrapping.
void move_settings_highlight(SettingsModel &model, int step);

// Left (-1) and Right (+1) on the highlighted entry: the screen switches, the
// scale steps through 1 up to the largest that fits and then "Largest", the
// volume through Off and 1 to 10. Nothing at either end or on the others.
SettingsChange change_setting(SettingsModel &model, int step);

// The action of a key entry, or -1 for the other entries.
int entry_action(int entry);

// The key pressed becomes the action's only key. The action that had it
// takes this one's old keys in its place; the keys that switch the display
// cannot be chosen.
SettingsChange choose_action_key(SettingsModel &model, int action, int scancode);

// The pad action of a pad button's entry, or -1 for the other entries.
int entry_pad_action(int entry);

// The button pressed becomes the pad action's button; the action that had
// it takes this one's old button.
SettingsChange choose_pad_button(SettingsModel &model, int pad_action, int button);

// Every entry back to its default, the highlight staying where it is;
// without a pad, its buttons are left alone.
SettingsChange restore_setting_defaults(SettingsModel &model);

// The largest scale that fits the mode chosen.
int largest_scale_in_mode(const SettingsModel &model);

// What the page shows of an entry: its name and its choice.
const char *setting_name(int entry);
std::string setting_choice(const SettingsModel &model, int entry);

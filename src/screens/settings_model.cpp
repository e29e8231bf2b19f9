// The settings page's entries and every change the player can make on it,
// without drawing anything.
#include "screens/settings_model.h"

#include <allegro.h>

#include <algorithm>

namespace
{

// Indexed by entry number in setting_name, so the order here has to follow the SETTING_ constants.
constexpr const char *ENTRY_NAMES[SETTING_ENTRIES] = {
    "Screen", "Scale",          "Sound",    "Left",      "Right",     "Fire",
    "Pause",  "Save and leave", "Pad fire", "Pad pause", "Pad leave", "Defaults",
};

// NO_PAD_BUTTON passes as valid: an action may have no button at all.
bool valid_pad_buttons(const PadButtons &buttons)
{
    return std::all_of(buttons.begin(), buttons.end(), [](int button) {
        return button >= NO_PAD_BUTTON && button < MAX_JOYSTICK_BUTTONS;
    });
}

bool has_key(const ActionKeys &keys, int scancode)
{
    return std::find(keys.begin(), keys.end(), scancode) != keys.end();
}

} // namespace

// An out-of-range scale becomes 0, the largest that fits, and an out-of-range volume becomes the
// default; neither is clamped to the nearest limit. The keys are taken as they come.
SettingsModel settings_model(const SettingsInForce &in_force, int largest_window, int largest_full)
{
    SettingsModel model;
    model.display = in_force.display;
    if (model.display.scale < 0 || model.display.scale > MAX_SCALE_OPTION) {
        model.display.scale = 0;
    }
    // At least 1, because a limit of 0 would turn a numbered scale into 0, which means "Largest".
    model.largest_window = std::max(1, largest_window);
    model.largest_full = std::max(1, largest_full);
    model.volume = in_force.volume;
    if (model.volume < SOUND_VOLUME_OFF || model.volume > SOUND_VOLUME_LOUDEST) {
        model.volume = SOUND_VOLUME_DEFAULT;
    }
    model.keys = in_force.keys;
    model.pad = in_force.pad_connected;
    model.pad_defaults = in_force.pad_defaults;
    // One invalid button replaces the whole set, so saved and default buttons are never mixed.
    model.pad_buttons =
        valid_pad_buttons(in_force.pad_buttons) ? in_force.pad_buttons : in_force.pad_defaults;
    return model;
}

bool setting_shown(const SettingsModel &model, int entry)
{
    return entry >= 0 && entry < SETTING_ENTRIES && (model.pad || entry_pad_action(entry) < 0);
}

int settings_shown(const SettingsModel &model)
{
    int shown = 0;
    for (int entry = 0; entry < SETTING_ENTRIES; ++entry) {
        shown += setting_shown(model, entry) ? 1 : 0;
    }
    return shown;
}

// The highlight does not wrap: when no shown entry lies in that direction, it stays where it is.
void move_settings_highlight(SettingsModel &model, int step)
{
    // Past the entries that are not shown, to the next that is.
    for (int entry = model.highlighted + step; entry >= 0 && entry < SETTING_ENTRIES;
         entry += step) {
        if (setting_shown(model, entry)) {
            model.highlighted = entry;
            return;
        }
    }
}

int largest_scale_in_mode(const SettingsModel &model)
{
    return model.display.windowed ? model.largest_window : model.largest_full;
}

// Only screen, scale and sound change by steps. Key and pad entries report no change here;
// choose_action_key and choose_pad_button set them.
SettingsChange change_setting(SettingsModel &model, int step)
{
    switch (model.highlighted) {
    case SETTING_SCREEN:
        // Either direction toggles. The scale is kept even if it is too big for the new mode, and
        // is limited wherever it is read.
        model.display.windowed = !model.display.windowed;
        return CHANGED_DISPLAY;
    case SETTING_SCALE: {
        // 1, 2, ... up to the largest that fits, then "Largest" (0) after it.
        const int largest = largest_scale_in_mode(model);
        // With a largest scale of 3, places 0, 1 and 2 are scales 1, 2 and 3, and place 3 is
        // "Largest". A stored scale of 5 counts as 3, place 2: a step up gives place 3, stored as
        // 0, and a step down gives place 1, scale 2.
        const int place =
            model.display.scale == 0 ? largest : std::min(model.display.scale, largest) - 1;
        const int next = std::clamp(place + step, 0, largest);
        if (next == place) {
            return CHANGED_NOTHING;
        }
        model.display.scale = next == largest ? 0 : next + 1;
        return CHANGED_DISPLAY;
    }
    case SETTING_SOUND: {
        const int next = std::clamp(model.volume + step, SOUND_VOLUME_OFF, SOUND_VOLUME_LOUDEST);
        if (next == model.volume) {
            return CHANGED_NOTHING;
        }
        model.volume = next;
        return CHANGED_VOLUME;
    }
    default:
        return CHANGED_NOTHING;
    }
}

// Returns -1 for an entry that is not a key entry.
int entry_action(int entry)
{
    const int action = entry - SETTING_FIRST_KEY;
    return action >= 0 && action < ACTION_COUNT ? action : -1;
}

// The chosen key becomes the action's only key. Scancode 0 is refused because it marks an empty
// slot, and so are keys that switch the display; that test expects the scancode in the high byte,
// hence the shift.
SettingsChange choose_action_key(SettingsModel &model, int action, int scancode)
{
    if (action < 0 || action >= ACTION_COUNT || scancode <= 0 || scancode >= KEY_MAX ||
        switches_display(scancode << 8)) {
        return CHANGED_NOTHING;
    }
    const ActionKeys old = model.keys[action];
    for (int other = 0; other < ACTION_COUNT; ++other) {
        if (other == action || !has_key(model.keys[other], scancode)) {
            continue;
        }
        // The other action gives up the key and takes this one's old keys.
        ActionKeys swapped{};
        // If Left is on A, Fire is on C and D, and Left is given C, Fire keeps D and then takes A
        // as far as there is room. Its own keys go first, so it is the old ones that drop out when
        // the slots are full.
        int count = 0;
        for (int key : model.keys[other]) {
            if (key != 0 && key != scancode && count < KEYS_PER_ACTION) {
                swapped[count++] = key;
            }
        }
        for (int key : old) {
            if (key != 0 && !has_key(swapped, key) && count < KEYS_PER_ACTION) {
                swapped[count++] = key;
            }
        }
        model.keys[other] = swapped;
    }
    // The remaining slots become 0, so a second key the action had is dropped even when no other
    // action took it.
    model.keys[action] = ActionKeys{scancode};
    return CHANGED_KEYS;
}

int entry_pad_action(int entry)
{
    const int pad_action = entry - SETTING_FIRST_PAD_BUTTON;
    return pad_action >= 0 && pad_action < PAD_ACTIONS ? pad_action : -1;
}

// Buttons are swapped: with fire on 0 and pause on 1, choosing 1 for fire moves pause to 0. An
// action that had no button passes NO_PAD_BUTTON on.
SettingsChange choose_pad_button(SettingsModel &model, int pad_action, int button)
{
    if (pad_action < 0 || pad_action >= PAD_ACTIONS || button < 0 ||
        button >= MAX_JOYSTICK_BUTTONS || model.pad_buttons[pad_action] == button) {
        return CHANGED_NOTHING;
    }
    for (int &other : model.pad_buttons) {
        if (other == button) {
            other = model.pad_buttons[pad_action];
        }
    }
    // Set after the loop, which still needs the old button to hand over.
    model.pad_buttons[pad_action] = button;
    return CHANGED_PAD_BUTTONS;
}

SettingsChange restore_setting_defaults(SettingsModel &model)
{
    model.display = DisplayChoice{};
    model.volume = SOUND_VOLUME_DEFAULT;
    model.keys = default_key_bindings();
    // Without a pad its buttons stay as they are, so their flag is taken out of the result.
    if (!model.pad) {
        return static_cast<SettingsChange>(CHANGED_ALL & ~CHANGED_PAD_BUTTONS);
    }
    model.pad_buttons = model.pad_defaults;
    return CHANGED_ALL;
}

const char *setting_name(int entry)
{
    return entry >= 0 && entry < SETTING_ENTRIES ? ENTRY_NAMES[entry] : "";
}

std::string setting_choice(const SettingsModel &model, int entry)
{
    switch (entry) {
    case SETTING_SCREEN:
        return model.display.windowed ? "Window" : "Full screen";
    case SETTING_SCALE:
        // Shows the scale as limited by the current mode; the stored one is not altered.
        return model.display.scale == 0
                   ? "Largest"
                   : std::to_string(std::min(model.display.scale, largest_scale_in_mode(model)));
    case SETTING_SOUND:
        return model.volume == SOUND_VOLUME_OFF ? "Off" : std::to_string(model.volume);
    default:
        break;
    }
    const int pad_action = entry_pad_action(entry);
    if (pad_action >= 0) {
        const int button = model.pad_buttons[pad_action];
        // Buttons count from 0 in the model and from 1 on the page.
        return button == NO_PAD_BUTTON ? "None" : "Button " + std::to_string(button + 1);
    }
    const int action = entry_action(entry);
    if (action < 0) {
        return "";
    }
    std::string names;
    for (int key : model.keys[action]) {
        if (key != 0) {
            names += std::string(names.empty() ? "" : " ") + key_name(key);
        }
    }
    return names;
}

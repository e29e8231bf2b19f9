// What the settings page may see and change of the desktop and the sound:
// the display's choice and the scales that fit, the volume and the device,
// the keys of play and their names, the pad's buttons of play. The page sees the desktop only
// through here.
#pragma once

#include "desktop/display_options.h"
#include "desktop/key_bindings.h"
#include "desktop/pad_buttons.h"
#include "desktop/sound_settings.h"

// Everything the page shows, as it is in force now.
struct SettingsInForce {
    DisplayChoice display; // scale 0 meaning the largest that fits
    int volume;
    KeyBindings keys;
    bool pad_connected = false;
    PadButtons pad_buttons = default_pad_buttons(USUAL_PAD_BUTTONS);  // the pad's buttons of play
    PadButtons pad_defaults = default_pad_buttons(USUAL_PAD_BUTTONS); // the usual ones on this pad
};
SettingsInForce settings_in_force();

// The largest scale that fits the desktop in a window or full screen.
int largest_scale_for(bool windowed);

// Sets the mode for the choice at once, as the switch key does, and keeps it
// in the settings file. The choice in force afterwards: the same when the
// mode was refused.
DisplayChoice use_display_choice(const DisplayChoice &choice);

// Plays at the volume from now on and keeps it in the settings file. The
// device is opened for a volume above 0 and closed at 0; false when it cannot
// be had, the sound then staying off and the file as it was.
bool use_volume(int volume);

// Plays a short effect at the volume in force (nothing at Off), from the middle.
void play_sample_effect();

// The keys of play from now on, kept in the settings file.
void use_play_keys(const KeyBindings &keys);

// The pad's buttons of play from now on, kept in the settings file.
void use_play_pad_buttons(const PadButtons &buttons);

// The keys that switch the display, which no action can have.
bool switches_display(int key_code);

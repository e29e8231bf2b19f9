// The settings page's changes carried out: the display through the
// presentation, which shows the page again in the new mode, the sound
// through the effects' device, and every change written to the settings file.
#include "app/settings_access.h"

#include <allegro.h>

#include "app/present.h"
#include "app/sounds.h"
#include "desktop/display.h"
#include "desktop/gamepad.h"

SettingsInForce settings_in_force()
{
    return SettingsInForce{
        display_chosen(),          effect_volume(),
        key_bindings_in_use(),     gamepad_connected(),
        pad_play_buttons_in_use(), default_pad_buttons(pad_buttons_roles_in_use())};
}

int largest_scale_for(bool windowed)
{
    return largest_scale_fitting(windowed);
}

DisplayChoice use_display_choice(const DisplayChoice &choice)
{
    ask_display_change(choice);
    follow_display_switch();
    return display_chosen();
}

bool use_volume(int volume)
{
    if (volume == SOUND_VOLUME_OFF) {
        stop_sound();
    } else if (!start_sound()) {
        set_effect_volume(SOUND_VOLUME_OFF);
        return false;
    }
    set_effect_volume(volume);
    // A folder that cannot be written only loses the choice.
    write_sound_volume(volume);
    return true;
}

void play_sample_effect()
{
    play_effect(SFX_WHISTLE, 127);
}

void use_play_keys(const KeyBindings &keys)
{
    use_key_bindings(keys);
    write_key_bindings(keys);
}

void use_play_pad_buttons(const PadButtons &buttons)
{
    use_pad_play_buttons(buttons);
    write_pad_buttons(buttons, pad_buttons_roles_in_use());
}

bool switches_display(int key_code)
{
    return (key_code >> 8) == KEY_F11;
}

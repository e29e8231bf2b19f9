// The [pad] section of the settings file: read through the library's
// configuration routines, written through the settings file's one writer.
#include "desktop/pad_buttons.h"

#include <allegro.h>

#include "desktop/settings_file.h"
#include "desktop/whole_number.h"

namespace
{

constexpr const char *SECTION = "pad";
// What the section says of an action left without a button (a pad with no
// Start, its pause given away to another action).
constexpr const char *NO_BUTTON_NAME = "none";

const char *entry_name(int pad_action)
{
    return PLAY_ACTIONS[PAD_ACTION_PLAY[pad_action]].name;
}

bool shared(const PadButtons &buttons)
{
    for (int action = 0; action < PAD_ACTIONS; ++action) {
        for (int other = action + 1; other < PAD_ACTIONS; ++other) {
            if (buttons[action] != NO_PAD_BUTTON && buttons[action] == buttons[other]) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

PadButtons read_pad_buttons(const std::string &settings_text, PadButtonRoles roles)
{
    const PadButtons defaults = default_pad_buttons(roles);
    PadButtons buttons = defaults;
    begin_settings_reading(settings_text);
    for (int action = 0; action < PAD_ACTIONS; ++action) {
        const char *value = get_config_string(SECTION, entry_name(action), "");
        const int number = whole_number(value, MAX_JOYSTICK_BUTTONS);
        if (number > 0) {
            buttons[action] = number - 1;
        } else if (ustricmp(value, NO_BUTTON_NAME) == 0) {
            buttons[action] = NO_PAD_BUTTON;
        }
    }
    end_settings_reading();
    // One button doing two things is no choice the page makes: a hand-made
    // clash gives the usual buttons back.
    return shared(buttons) ? defaults : buttons;
}

std::string pad_section_body(const PadButtons &buttons, PadButtonRoles roles)
{
    const PadButtons defaults = default_pad_buttons(roles);
    std::string body;
    for (int action = 0; action < PAD_ACTIONS; ++action) {
        if (buttons[action] == defaults[action]) {
            continue;
        }
        const std::string value =
            buttons[action] == NO_PAD_BUTTON ? NO_BUTTON_NAME : std::to_string(buttons[action] + 1);
        body += std::string(entry_name(action)) + " = " + value + "\n";
    }
    return body;
}

bool write_pad_buttons(const PadButtons &buttons, PadButtonRoles roles)
{
    return write_settings_section(SECTION, pad_section_body(buttons, roles));
}

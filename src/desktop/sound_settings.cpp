// The [sound] section of the settings file: read through the library's
// configuration routines, written through the settings file's one writer.
#include "desktop/sound_settings.h"

#include <allegro.h>

#include "desktop/settings_file.h"

namespace
{

constexpr const char *SECTION = "sound";

// Digits only, 0 to 10; -1 for anything else, the empty text included.
int volume_value(const char *text)
{
    if (*text == '\0') {
        return -1;
    }
    int value = 0;
    for (const char *c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return -1;
        }
        value = value * 10 + (*c - '0');
        if (value > SOUND_VOLUME_LOUDEST) {
            return -1;
        }
    }
    return value;
}

} // namespace

int read_sound_volume(const std::string &settings_text)
{
    begin_settings_reading(settings_text);
    const int volume = volume_value(get_config_string(SECTION, "volume", ""));
    end_settings_reading();
    return volume < 0 ? SOUND_VOLUME_DEFAULT : volume;
}

std::string sound_section_body(int volume)
{
    return "volume = " + std::to_string(volume) + "\n";
}

bool write_sound_volume(int volume)
{
    return write_settings_section(SECTION, sound_section_body(volume));
}

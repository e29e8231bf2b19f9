// The player's sound volume, kept in the settings file's [sound] section as
// "volume = 0" to "volume = 10", 0 meaning no sound at all (and no sound
// device opened).
#pragma once

#include <string>

constexpr int SOUND_VOLUME_OFF = 0;
constexpr int SOUND_VOLUME_LOUDEST = 10;
// The loudness the game always had.
constexpr int SOUND_VOLUME_DEFAULT = SOUND_VOLUME_LOUDEST;

// The volume the settings file's text keeps (as read_settings_text gives it).
// A missing section or entry, a damaged value or one out of range gives the default.
int read_sound_volume(const std::string &settings_text);

// The [sound] section's lines for a volume.
std::string sound_section_body(int volume);

// Writes the volume to the settings file, keeping every other section. False
// when it could not be written; the old file is then kept.
bool write_sound_volume(int volume);

// The settings file "quasmoor.cfg" in the working folder, beside the high
// scores: the library's configuration format, one section per concern
// ([display] for the mode, [keys] for the player's keys). The game reads it
// whole and writes one section back at a time, leaving the others as the
// player wrote them.
#pragma once

#include <string>

extern const char *const SETTINGS_FILE;
// The new file is written beside the old one under this suffix and a unique
// ending, then renamed over it.
extern const char *const SETTINGS_TEMP_SUFFIX;

// Reads the file's text into `text`. A missing file reads as empty. False when
// the file is there but cannot be read whole, or is far larger than a settings
// file can be: `text` is then empty too, so the readers use their defaults,
// and the writer leaves the file alone rather than lose what it holds.
bool read_settings_text(std::string &text);

// Makes `text` the library's current configuration until end_settings_reading,
// so get_config_string and its kin read it. The library parses a copy held in
// memory: it never writes a file back.
void begin_settings_reading(const std::string &text);
void end_settings_reading();

// `text` with the section [section] replaced by `body` (lines ending in a
// newline, without the header), or the section appended when it is not there.
// Every other line is kept as it was.
std::string replace_settings_section(const std::string &text, const char *section,
                                     const std::string &body);

// Writes the file with [section] replaced, through a temporary file renamed
// into place, following the file's links and keeping its bits as the other
// files the player keeps. False when it could not be written; the old file
// is then kept.
bool write_settings_section(const char *section, const std::string &body);

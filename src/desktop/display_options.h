// The player's choice of display: full screen or a window, and the scale of
// the picture. It comes from the command line and from the settings file
// "quasmoor.cfg", which keeps the last choice.
#pragma once

#include <string>

#include "desktop/picture_size.h"
#include "desktop/settings_file.h"

// What the player asked for. A scale of 0 means the largest that fits.
struct DisplayChoice {
    bool windowed = false;
    int scale = 0;
};

// The largest scale given on the command line; larger ones are usage errors.
constexpr int MAX_SCALE_OPTION = 99;

// Options given on the command line, as the game binary and the launcher take them
// (the display's, and --no-sound beside them).
struct DisplayOptions {
    bool mode_given = false; // --window or --fullscreen; the last one counts
    bool windowed = false;   // --window
    int scale = 0;           // --scale N, 0 when not given
    bool help = false;       // --help
    bool no_sound = false;   // --no-sound: no sound device this run, whatever the file says
};

// The text --help prints, and the usage line that follows an error.
extern const char *const DISPLAY_USAGE;
extern const char *const DISPLAY_HELP;

// Reads argv[1..argc-1]. False on an unknown option, a missing or bad number
// after --scale; `error` then says what was wrong.
bool parse_display_options(int argc, const char *const argv[], DisplayOptions &options,
                           std::string &error);

// The scales that fit a desktop of this size: full screen, the largest whole
// factor that fits the desktop; a window, the largest whose window fits
// within nine tenths of it in both directions. At least 1 either way.
int full_screen_scale_fitting(int desktop_w, int desktop_h);
int window_scale_fitting(int desktop_w, int desktop_h);

// The choice the settings file's text keeps (as read_settings_text gives it),
// read through the library's configuration routines. A missing, empty,
// overlong or damaged file, or a value out of range, gives the defaults for
// that value (full screen, the largest scale).
DisplayChoice read_display_settings(const std::string &settings_text);

// The choice after the command line's options: each given option replaces
// the remembered value.
DisplayChoice apply_display_options(DisplayChoice remembered, const DisplayOptions &options);

// Writes the choice to the settings file through a temporary file renamed
// into place, following the file's links and keeping its bits as the other
// files the player keeps. False when it could not be written; the old file
// is then kept.
bool write_display_settings(const DisplayChoice &choice);

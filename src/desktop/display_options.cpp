// The display options of the command line and the settings file that keeps
// the last choice. Neither may stop the game from starting: a file that
// cannot be read or makes no sense gives the defaults.
#include "desktop/display_options.h"

#include <allegro.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "desktop/settings_file.h"
#include "desktop/whole_number.h"

// Turns argument words and settings text into a mode and a scale, and turns a choice back into
// settings text. A start goes through parse_display_options, then read_display_settings, then
// apply_display_options, which lays the given options over the remembered choice. Scale 0 means
// that no number was chosen, so the caller fits the largest with one of the two fitting functions.
const char *const DISPLAY_USAGE =
    "Usage: quasmoor [--window | --fullscreen] [--scale N] [--no-sound]";

const char *const DISPLAY_HELP =
    "  --fullscreen  fill the screen, the picture enlarged by the largest whole\n"
    "                factor that fits (the default)\n"
    "  --window      play in a window, enlarged as far as fits in nine tenths\n"
    "                of the screen\n"
    "  --scale N     enlarge the picture N times (1 and up; a scale larger than\n"
    "                fits gives the largest that fits); --scale 1 --fullscreen\n"
    "                asks for a 320x240 full-screen mode\n"
    "  --no-sound    play silently without opening the sound device (as does\n"
    "                volume = 0 in the [sound] section of quasmoor.cfg)\n"
    "The last display choice is kept in quasmoor.cfg and used when no option is\n"
    "given.\n"
    "Alt+Enter or F11 switches between window and full screen at any moment.\n"
    "F1 on the title menu opens the settings page: screen, scale, sound, the\n"
    "keys of play and a pad's buttons, each change kept in quasmoor.cfg at once.\n";

namespace
{

constexpr const char *SECTION = "display";

} // namespace

// Walks the words from left to right, so of --window and --fullscreen the last one wins. On false,
// error holds the reason and options may be partly filled.
bool parse_display_options(int argc, const char *const argv[], DisplayOptions &options,
                           std::string &error)
{
    options = DisplayOptions{};
    for (int n = 1; n < argc; ++n) {
        const std::string option = argv[n];
        if (option == "--window" || option == "--fullscreen") {
            options.mode_given = true;
            options.windowed = option == "--window";
        } else if (option == "--scale") {
            if (n + 1 >= argc) {
                error = "--scale needs a number";
                return false;
            }
            // Stepping n here takes the number out of the loop, and the message below then quotes
            // that same word. A result of 0 is refused because 0 already stands for no scale
            // given.
            options.scale = whole_number(argv[++n], MAX_SCALE_OPTION);
            if (options.scale == 0) {
                error = std::string("--scale takes a whole number from 1 to ") +
                        std::to_string(MAX_SCALE_OPTION) + ", not " + argv[n];
                return false;
            }
        } else if (option == "--no-sound") {
            options.no_sound = true;
        } else if (option == "--help") {
            options.help = true;
        } else {
            error = "unknown option " + option;
            return false;
        }
    }
    return true;
}

// The tighter side decides: 1920x1080 gives min(6, 4) = 4. A desktop smaller than the picture
// still gives 1.
int full_screen_scale_fitting(int desktop_w, int desktop_h)
{
    int k = std::min(desktop_w / PICTURE_W, desktop_h / PICTURE_H);
    return k < 1 ? 1 : k;
}

// Stops at the last scale whose two sides both fit: on 1280x1024, 3 passes (9600 <= 11520 and 7200
// <= 9216) but 4 fails on width (12800), where full screen would give 4.
int window_scale_fitting(int desktop_w, int desktop_h)
{
    int k = 1;
    // Whole numbers only: 10 * size <= 9 * desktop.
    while (10 * PICTURE_W * (k + 1) <= 9 * desktop_w && 10 * PICTURE_H * (k + 1) <= 9 * desktop_h) {
        ++k;
    }
    return k;
}

DisplayChoice read_display_settings(const std::string &settings_text)
{
    DisplayChoice choice;
    begin_settings_reading(settings_text);
    const char *mode = get_config_string(SECTION, "mode", "");
    // Any mode but the exact word "window" means full screen. Both strings are used before
    // end_settings_reading, as Allegro owns their text.
    choice.windowed = std::strcmp(mode, "window") == 0;
    choice.scale = whole_number(get_config_string(SECTION, "scale", ""), MAX_SCALE_OPTION);
    end_settings_reading();
    return choice;
}

DisplayChoice apply_display_options(DisplayChoice remembered, const DisplayOptions &options)
{
    if (options.mode_given) {
        remembered.windowed = options.windowed;
    }
    if (options.scale != 0) {
        remembered.scale = options.scale;
    }
    return remembered;
}

bool write_display_settings(const DisplayChoice &choice)
{
    std::string body = std::string("mode = ") + (choice.windowed ? "window" : "fullscreen") + "\n";
    // Scale 0 writes no scale line, so the choice of the largest is not pinned to one desktop's
    // number.
    if (choice.scale != 0) {
        body += "scale = " + std::to_string(choice.scale) + "\n";
    }
    // The player's other sections, the keys among them, stay as they are.
    return write_settings_section(SECTION, body);
}

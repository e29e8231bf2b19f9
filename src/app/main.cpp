// Entry point of the game binary: the display options, then the game.
#include <allegro.h>

#include <cstdio>
#include <string>

#include "app/main_loop.h"
#include "app/startup.h"
#include "desktop/display.h"
#include "desktop/gamepad.h"
#include "desktop/key_bindings.h"
#include "desktop/settings_file.h"

// Turns the command line into display and sound options, then hands control to the game loop for
// good; a bad option ends with status 2 and a help request with 0, both before start-up.
int main(int argc, char *argv[])
{
    DisplayOptions options;
    std::string error;
    if (!parse_display_options(argc, argv, options, error)) {
        std::fprintf(stderr, "quasmoor: %s\n%s\n", error.c_str(), DISPLAY_USAGE);
        return 2;
    }
    if (options.help) {
        std::string settings;
        read_settings_text(settings);
        // The settings are read first so the keys listed reflect the player's own file.
        std::printf("%s\n%s\nKeys in play (the [keys] section of %s changes them):\n%s%s",
                    DISPLAY_USAGE, DISPLAY_HELP, SETTINGS_FILE,
                    describe_key_bindings(read_key_settings(settings)).c_str(), GAMEPAD_HELP);
        return 0;
    }
    // Options must be stored before main_loop, which begins with init_system and never returns.
    set_display_options(options);
    set_no_sound_option(options.no_sound);
    main_loop();
}
END_OF_MAIN()

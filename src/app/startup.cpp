// Start-up: the library, the graphics mode, the font, the back buffer, the
// palette, the sprites and the sounds. Any failure here ends the process.
#include "app/startup.h"

#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
// After allegro.h, as it asks: the X-only call that names the window.
#include <xalleg.h>

#include "app/game_state.h"
#include "app/present.h"
#include "app/saved_game.h"
#include "app/sounds.h"
#include "app/sprites.h"
#include "desktop/display.h"
#include "desktop/exit_with_message.h"
#include "desktop/gamepad.h"
#include "desktop/key_bindings.h"
#include "desktop/picture_size.h"
#include "desktop/settings_file.h"
#include "desktop/sound_settings.h"
#include "file_guards/datafile_check.h"
#include "file_guards/file_replace.h"
#include "file_guards/plain_file.h"
#include "screens/high_score_file.h"
#include "screens/message_box.h"

namespace
{

// A palette file is 1024 bytes; the game reads no more of a larger one.
constexpr size_t PALETTE_FILE_LIMIT = size_t{1} << 20;

// Said once, on standard error, when the game's folder takes no new file:
// nothing the player does will be kept, and the game still plays.
void report_unwritable_folder()
{
    const int error = folder_write_error(".");
    if (error != 0) {
        std::fprintf(stderr,
                     "Quasmoor: nothing can be written in this folder (%s): no high score, "
                     "setting or saved game will be kept.\n",
                     write_failure_reason(error));
    }
}

// Temporaries more than a day old were left by writes that were cut off.
void remove_stale_temporaries_of_files()
{
    remove_stale_temporaries(SETTINGS_FILE, SETTINGS_TEMP_SUFFIX);
    remove_stale_temporaries(HIGH_SCORE_FILE, HIGH_SCORE_TEMP_SUFFIX);
    remove_stale_saved_game_temporaries();
}

} // namespace

void load_palette()
{
    FILE *file = open_plain_stream("quasmoor.pal", PALETTE_FILE_LIMIT);
    if (file == nullptr) {
        exit_with_message("Error loading palette from quasmoor.pal", allegro_error);
    }
    static_assert(sizeof(PALETTE) == 1024, "a palette file entry is red, green, blue, pad");
    size_t items = std::fread(game.game_palette, sizeof(PALETTE), 1, file);
    std::fclose(file);
    if (items != 1) {
        exit_with_message("Error loading palette from quasmoor.pal", allegro_error);
    }
}

namespace
{

bool no_sound_asked = false;

// Sound is wanted unless the player said otherwise; when it is wanted and
// the device cannot be had, the game stops as it always did, and says how to
// play without it.
void start_sound_if_wanted(const std::string &settings)
{
    set_effect_volume(no_sound_asked ? SOUND_VOLUME_OFF : read_sound_volume(settings));
    if (effect_volume() == SOUND_VOLUME_OFF) {
        return;
    }
    if (!open_sound_device()) {
        std::fprintf(stderr,
                     "quasmoor: to play without sound, start it with --no-sound or put "
                     "\"volume = 0\" in the [sound] section of %s\n",
                     SETTINGS_FILE);
        exit_with_message("Error initialising sound system", allegro_error);
    }
}

void start_desktop()
{
    // The window gets its class when allegro_init creates it; the menu entry's
    // StartupWMClass names the same class, so a taskbar shows the game under its icon.
    xwin_set_window_name("quasmoor", QUASMOOR_WINDOW_CLASS);
    // Without an X display the library cannot start, and its next call would
    // crash; nothing can show a message box either, so say it on stderr.
    if (allegro_init() != 0) {
        // The library's reason follows when it gave one.
        std::fprintf(stderr, "quasmoor: cannot start the display (no X display reachable?)%s%s\n",
                     allegro_error[0] != 0 ? ": " : "", allegro_error);
        std::exit(1);
    }
    set_window_title("Quasmoor");
    install_keyboard();
    // The fades, the rests and the key waits all run on the library's timer.
    if (install_timer() != 0) {
        exit_with_message("Error installing the timer", allegro_error);
    }
    // Read once: the keys and the display each take their section.
    std::string settings;
    read_settings_text(settings);
    use_key_bindings(read_key_settings(settings));
    install_gamepad();
    use_pad_play_buttons(read_pad_buttons(settings, pad_buttons_roles_in_use()));
    start_sound_if_wanted(settings);
    game.screen_w = PICTURE_W;
    game.screen_h = PICTURE_H;
    if (!open_display(settings)) {
        exit_with_message("Error setting graphics mode", allegro_error);
    }
}

void load_resources()
{
    // A damaged datafile is refused before the library's loader sees it.
    game.font_data = datafile_loadable("font.dat") ? load_datafile("font.dat") : nullptr;
    if (game.font_data == nullptr || game.font_data[0].type != DAT_FONT) {
        exit_with_message("Error loading font datafile font.dat",
                          "The file is missing or damaged, or its first object is not a font.");
    }
    game.main_font = static_cast<FONT *>(game.font_data[0].dat);
    game.back_buffer = create_bitmap(game.screen_w, game.screen_h);
    if (game.back_buffer == nullptr) {
        exit_with_message("Error creating the back buffer", allegro_error);
    }
    clear_bitmap(game.back_buffer);
    if (!prepare_message_box()) {
        exit_with_message("Error creating the pause box's background store", allegro_error);
    }
    if (!prepare_presentation()) {
        exit_with_message("Error creating the presentation's pictures", allegro_error);
    }
    clear_presented_picture();
    load_palette();
    show_palette(game.game_palette);
    load_sprites();
    load_sounds();
}

void begin_run()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    report_unwritable_folder();
    remove_stale_temporaries_of_files();
    clear_saved_game();
}

} // namespace

void set_no_sound_option(bool no_sound)
{
    no_sound_asked = no_sound;
}

void init_system()
{
    start_desktop();
    load_resources();
    begin_run();
}

// The settings page drawn from its model: one row per entry, the highlighted
// one in gold, the notes of what the keys do, and a line for a question or a
// refusal. Every change is carried out through app/settings_access.h.
#include "screens/settings_page.h"

#include <allegro.h>

#include <string>

#include "app/game_state.h"
#include "app/key_wait.h"
#include "app/present.h"
#include "app/settings_access.h"
#include "screens/settings_model.h"

namespace
{

constexpr int TITLE_COLOUR = 31;    // warm gold, as the level caption
constexpr int CHOSEN_COLOUR = 31;   // the highlighted entry
constexpr int ENTRY_COLOUR = 15;    // white
constexpr int NOTE_COLOUR = 8;      // the lightest interface grey
constexpr int QUESTION_COLOUR = 14; // cyan
constexpr int FRAME_COLOUR = 36;    // the pause box's steel blue

constexpr int NAME_X = 40;
constexpr int CHOICE_X = 168;
constexpr int FIRST_ROW_Y = 42;
constexpr int ROW_STEP = 14;
// With a pad's three entries more, the rows close up to leave the notes room.
constexpr int PAD_FIRST_ROW_Y = 34;
constexpr int PAD_ROW_STEP = 12;

struct SettingsPage {
    SettingsModel model;
    std::string question; // the line under the entries: a question or a refusal
};

void draw_page(const SettingsPage &page)
{
    BITMAP *b = game.back_buffer;
    FONT *f = game.main_font;
    clear_bitmap(b);
    rect(b, 8, 6, game.screen_w - 9, game.screen_h - 7, FRAME_COLOUR);
    textout_centre_ex(b, f, "Settings", game.screen_w / 2, 16, TITLE_COLOUR, -1);
    const bool pad = page.model.pad;
    const int first_y = pad ? PAD_FIRST_ROW_Y : FIRST_ROW_Y;
    const int step = pad ? PAD_ROW_STEP : ROW_STEP;
    int row = 0;
    for (int entry = 0; entry < SETTING_ENTRIES; ++entry) {
        if (!setting_shown(page.model, entry)) {
            continue;
        }
        const int y = first_y + step * row++;
        const bool chosen = entry == page.model.highlighted;
        const int colour = chosen ? CHOSEN_COLOUR : ENTRY_COLOUR;
        if (chosen) {
            textout_ex(b, f, ">", NAME_X - 14, y, colour, -1);
        }
        textout_ex(b, f, setting_name(entry), NAME_X, y, colour, -1);
        textout_ex(b, f, setting_choice(page.model, entry).c_str(), CHOICE_X, y, colour, -1);
    }
    const int notes_y = first_y + step * row + 4;
    textout_centre_ex(b, f, page.question.c_str(), game.screen_w / 2, notes_y, QUESTION_COLOUR, -1);
    textout_centre_ex(b, f, "Up, Down: entry   Left, Right: change", game.screen_w / 2,
                      notes_y + 16, NOTE_COLOUR, -1);
    textout_centre_ex(b, f, "Enter: a new key   Esc, F1 or pad Y: back", game.screen_w / 2,
                      notes_y + 28, NOTE_COLOUR, -1);
    textout_centre_ex(b, f, "F11 and Alt+Enter only switch the display", game.screen_w / 2,
                      notes_y + 40, NOTE_COLOUR, -1);
    present_frame();
}

// Carries out what a change asked and keeps it; the model then shows what
// is in force (a mode refused, a sound device missing).
void carry_out(SettingsPage &page, int change)
{
    SettingsModel &model = page.model;
    if ((change & CHANGED_DISPLAY) != 0) {
        model.display = use_display_choice(model.display);
    }
    if ((change & CHANGED_VOLUME) != 0) {
        if (!use_volume(model.volume)) {
            model.volume = SOUND_VOLUME_OFF;
            page.question = "No sound device: the sound stays off";
        } else {
            play_sample_effect(); // silent at Off
        }
    }
    if ((change & CHANGED_KEYS) != 0) {
        use_play_keys(model.keys);
    }
    if ((change & CHANGED_PAD_BUTTONS) != 0) {
        use_play_pad_buttons(model.pad_buttons);
    }
}

// Enter on a key's entry: the next key pressed becomes the action's; F1 keeps
// the old one.
void ask_for_key(SettingsPage &page, int action)
{
    page.question = std::string("Press a key for ") + setting_name(SETTING_FIRST_KEY + action) +
                    " (F1 keeps it)";
    draw_page(page);
    forget_pending_input();
    const int scancode = wait_for_key() >> 8;
    page.question.clear();
    if (scancode == KEY_F1) {
        return;
    }
    carry_out(page, choose_action_key(page.model, action, scancode));
}

// Enter on a pad button's entry: the next button pushed becomes the
// action's; a key keeps the old one.
void ask_for_pad_button(SettingsPage &page, int pad_action)
{
    page.question = std::string("Press a pad button for ") +
                    setting_name(SETTING_FIRST_KEY + PAD_ACTION_PLAY[pad_action]) +
                    " (a key keeps it)";
    draw_page(page);
    forget_pending_input();
    const int button = wait_for_pad_button();
    page.question.clear();
    // A key (-1) is no button to choose.
    carry_out(page, choose_pad_button(page.model, pad_action, button));
}

} // namespace

void show_settings_page()
{
    SettingsPage page;
    page.model =
        settings_model(settings_in_force(), largest_scale_for(true), largest_scale_for(false));
    show_palette(black_palette);
    draw_page(page);
    fade_in_palette(game.game_palette, 5);
    forget_pending_input();
    for (;;) {
        SettingsModel &model = page.model;
        // Alt+Enter and F11 switch the display here too, also while the page
        // asks for a key or a button: the page shows the mode in use.
        model.display = settings_in_force().display;
        draw_page(page);
        clear_keybuf();
        const int scancode = wait_for_key_or_switch() >> 8;
        page.question.clear();
        if (scancode == KEY_ESC || scancode == KEY_F1) {
            break;
        }
        if (scancode == KEY_UP || scancode == KEY_DOWN) {
            move_settings_highlight(model, scancode == KEY_UP ? -1 : 1);
        } else if (scancode == KEY_LEFT || scancode == KEY_RIGHT) {
            carry_out(page, change_setting(model, scancode == KEY_LEFT ? -1 : 1));
        } else if (scancode == KEY_ENTER) {
            if (model.highlighted == SETTING_SCREEN) {
                carry_out(page, change_setting(model, 1));
            } else if (model.highlighted == SETTING_DEFAULTS) {
                carry_out(page, restore_setting_defaults(model));
            } else if (entry_action(model.highlighted) >= 0) {
                ask_for_key(page, entry_action(model.highlighted));
            } else if (entry_pad_action(model.highlighted) >= 0) {
                ask_for_pad_button(page, entry_pad_action(model.highlighted));
            }
        }
    }
    fade_out_palette(5);
    clear_presented_picture();
}

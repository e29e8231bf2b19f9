// The title menu: the title picture with seven entries, a highlight moved by
// the arrow keys, three settings changed in place, and the entry chosen with
// ENTER acted on once the menu has faded out.
#include "screens/title_menu.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "app/closing.h"
#include "app/game_state.h"
#include "app/key_wait.h"
#include "app/level_table.h"
#include "app/play_limits.h"
#include "app/present.h"
#include "app/saved_game.h"
#include "file_guards/picture_check.h"
#include "play/continue_game.h"
#include "screens/high_scores.h"
#include "screens/settings_page.h"

namespace
{

constexpr int MENU_ENTRIES = 7;
constexpr int ENTRY_NEW_GAME = 1;
constexpr int ENTRY_CONTINUE = 2;
constexpr int ENTRY_HIGH_SCORES = 3;
constexpr int ENTRY_EXIT = 7;

constexpr int COLOUR_HIGHLIGHTED = 253;
constexpr int COLOUR_OTHER = 254;
constexpr int COLOUR_UNAVAILABLE = 255;

// One line of the menu. The text is the format of the line, filled with the
// setting's value; entries without a setting are chosen with ENTER instead.
struct MenuEntry {
    const char *text;
    int32_t GameState::*setting;
    int32_t lowest;
    int32_t highest;
};

constexpr std::array<MenuEntry, MENU_ENTRIES + 1> MENU = {{
    {nullptr, nullptr, 0, 0}, // entries count from 1
    {"Start New Game", nullptr, 0, 0},
    {"Continue Game", nullptr, 0, 0},
    {"See High Scores", nullptr, 0, 0},
    {"Adjust Speed: %d msec delay", &GameState::frame_delay_ms, 5, 20},
    {"Start On Level: %d", &GameState::level, 1, LEVEL_COUNT},
    {"Start With Lives: %d", &GameState::lives, FEWEST_SHIPS, MOST_SHIPS},
    {"Exit to OS", nullptr, 0, 0},
}};

// Everything the menu holds during one visit; nothing outlives the call.
struct TitleMenu {
    BITMAP *picture;          // "title.bmp", or none: then the menu is drawn on black
    PALETTE palette;          // the picture's colours, or those of the black stand-in
    int32_t continue_offered; // flag: "Continue Game" can be chosen
    int highlighted;          // entry 1..7
};

void load_title_art(TitleMenu &menu)
{
    // The library makes a palette for a true-colour picture and leaves the
    // entries it does not need as they were: black, not whatever memory held.
    for (int i = 0; i < PAL_SIZE; ++i) {
        menu.palette[i] = black_palette[i];
    }
    // The library's BMP loader writes past its bitmap on a damaged picture.
    menu.picture =
        load_checked_picture("title.bmp", game.screen_w, game.screen_h, ANY_PICTURE, menu.palette);
    if (menu.picture == nullptr) {
        // A missing or damaged picture must not hide the menu: black behind
        // it, and the three entry colours kept well apart.
        for (int i = 0; i < PAL_SIZE; ++i) {
            menu.palette[i] = game.game_palette[i];
        }
        menu.palette[0] = RGB{0, 0, 0, 0};
        menu.palette[COLOUR_HIGHLIGHTED] = RGB{63, 58, 16, 0};
        menu.palette[COLOUR_OTHER] = RGB{46, 52, 63, 0};
        menu.palette[COLOUR_UNAVAILABLE] = RGB{40, 40, 42, 0};
    }
}

void draw_backdrop(const TitleMenu &menu)
{
    if (menu.picture != nullptr) {
        blit(menu.picture, game.back_buffer, 0, 0, 0, 0, game.screen_w, game.screen_h);
    } else {
        clear_bitmap(game.back_buffer);
    }
}

void draw_entries(const TitleMenu &menu)
{
    for (int i = 1; i <= MENU_ENTRIES; ++i) {
        int colour = i == menu.highlighted ? COLOUR_HIGHLIGHTED : COLOUR_OTHER;
        if (i == ENTRY_CONTINUE && menu.continue_offered == FLAG_FALSE) {
            colour = COLOUR_UNAVAILABLE;
        }
        const MenuEntry &entry = MENU[i];
        int value = entry.setting != nullptr ? game.*entry.setting : 0;
        int y = 105 + 13 * i;
        // The texts are fixed data above, so using them as formats is safe.
        textprintf_centre(game.back_buffer, game.main_font, game.screen_w / 2, y, colour,
                          entry.text, value);
    }
}

// Moves the highlight one entry, stepping over "Continue Game" while it is not
// offered; the list does not wrap.
void move_highlight(TitleMenu &menu, int step)
{
    menu.highlighted += step;
    if (menu.highlighted == ENTRY_CONTINUE && menu.continue_offered == FLAG_FALSE) {
        menu.highlighted += step;
    }
    if (menu.highlighted < 1) {
        menu.highlighted = 1;
    }
    if (menu.highlighted > MENU_ENTRIES) {
        menu.highlighted = MENU_ENTRIES;
    }
}

void adjust_setting(const TitleMenu &menu, int step)
{
    const MenuEntry &entry = MENU[menu.highlighted];
    if (entry.setting == nullptr) {
        return;
    }
    int32_t &value = game.*entry.setting;
    value += step;
    if (value < entry.lowest) {
        value = entry.lowest;
    }
    if (value > entry.highest) {
        value = entry.highest;
    }
}

// Shows the menu as it stands, faded in from black.
void fade_in_menu(const TitleMenu &menu)
{
    clear_bitmap(game.back_buffer);
    draw_backdrop(menu);
    show_palette(black_palette);
    text_mode(-1);
    draw_entries(menu);
    present_frame();
    fade_in_palette(menu.palette, 5);
    // A pad button still held from the screen before chooses nothing here.
    forget_held_pad_inputs();
}

// Shows the menu until an entry is chosen and returns that entry, leaving the
// picture and the entries on the back buffer and the palette faded in.
int choose_entry(TitleMenu &menu)
{
    menu.highlighted = ENTRY_NEW_GAME;
    fade_in_menu(menu);
    int chosen = 0;
    while (chosen == 0) {
        draw_backdrop(menu);
        draw_entries(menu);
        present_frame();
        // Only a key pressed after the menu was redrawn counts. (The pad's
        // pushes are read only while waiting.)
        clear_keybuf();
        int scancode = wait_for_key() >> 8;
        if (scancode == KEY_UP) {
            move_highlight(menu, -1);
        } else if (scancode == KEY_DOWN) {
            move_highlight(menu, 1);
        } else if (scancode == KEY_RIGHT) {
            adjust_setting(menu, 1);
        } else if (scancode == KEY_LEFT) {
            adjust_setting(menu, -1);
        } else if (scancode == KEY_ENTER && MENU[menu.highlighted].setting == nullptr) {
            chosen = menu.highlighted;
        } else if (scancode == KEY_F1) {
            // The settings page, and back to the menu as it was.
            fade_out_palette(5);
            show_settings_page();
            fade_in_menu(menu);
        }
    }
    return chosen;
}

} // namespace

void show_title_menu()
{
    // Only a whole, valid saved game is offered: a short or damaged file would
    // resume a game the play field cannot run.
    TitleMenu menu;
    menu.continue_offered = saved_game_available() ? FLAG_TRUE : FLAG_FALSE;
    load_title_art(menu);
    for (;;) {
        int chosen = choose_entry(menu);
        // The menu counts the ship in play; lives counts the ships in reserve.
        game.lives -= 1;
        fade_out_palette(5);
        if (chosen == ENTRY_CONTINUE) {
            if (load_saved_game()) {
                break;
            }
            // The file changed or failed to load after it was checked: show
            // the menu again with its settings, without the entry.
            game.lives += 1;
            menu.continue_offered = FLAG_FALSE;
            continue;
        }
        if (chosen == ENTRY_HIGH_SCORES) {
            show_high_scores();
            game.quit_to_menu = FLAG_TRUE;
        } else if (chosen == ENTRY_EXIT) {
            exit_to_desktop();
        }
        break;
    }
    if (menu.picture != nullptr) {
        destroy_bitmap(menu.picture);
    }
}

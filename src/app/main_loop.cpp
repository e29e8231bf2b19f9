// The spine of the program: start-up, then title menu and levels for ever.
#include "app/main_loop.h"

#include "app/game_state.h"
#include "app/present.h"
#include "app/startup.h"
#include "desktop/display.h"
#include "play/formation.h"
#include "play/frame_drawing.h"
#include "play/level.h"
#include "play/player_shots.h"
#include "play/ship_control.h"
#include "screens/end_sequences.h"
#include "screens/title_menu.h"

void play_frame()
{
    handle_input();
    if (game.quit_to_menu == FLAG_TRUE) {
        return;
    }
    erase_moving_objects();
    update_player_shots();
    update_enemies();
    if (game.quit_to_menu == FLAG_TRUE) {
        return;
    }
    draw_moving_objects();
}

void run_level_frames()
{
    // Only a loss of focus during play pauses it.
    forget_focus_loss();
    while (game.level_over == 0) {
        play_frame();
        // A frame that leaves for the menu is never shown.
        if (game.quit_to_menu == FLAG_TRUE) {
            return;
        }
        present_frame();
        rest(game.frame_delay_ms);
    }
}

void play_levels()
{
    while (game.quit_to_menu == 0) {
        if (game.resume_pending == 0) {
            start_level();
        } else {
            // The back buffer holds the picture saved with the game.
            present_frame();
            fade_in_palette(game.game_palette, 5);
        }
        game.resume_pending = FLAG_FALSE;
        run_level_frames();
        if (game.level > 10) {
            show_victory();
        }
    }
}

void reset_for_title_menu()
{
    game.lives = 4;
    game.score = 0;
    game.level = 1;
    game.quit_to_menu = FLAG_FALSE;
    game.resume_pending = FLAG_FALSE;
}

void play_from_title_menu()
{
    reset_for_title_menu();
    show_title_menu();
    play_levels();
}

void main_loop()
{
    init_system();
    for (;;) {
        play_from_title_menu();
    }
}

// The ship's movement and the hot keys of play: by default the arrows move,
// SPACE fires, P pauses (as does the window losing the keyboard), ESC saves
// the game and leaves for the title menu. The player's own keys and a
// gamepad do the same (app/play_input.h).
#include "play/ship_control.h"

#include <algorithm>
#include <cstdio>

#include "app/game_state.h"
#include "app/play_input.h"
#include "app/play_limits.h"
#include "app/present.h"
#include "app/saved_game.h"
#include "app/sounds.h"
#include "play/starfield.h"
#include "screens/message_box.h"

namespace
{

void move_ship()
{
    bool right = play_action_held(ACTION_RIGHT);
    bool left = play_action_held(ACTION_LEFT);
    int bottom = game.player_y + game.player_h;
    // The ship is redrawn at the end of the frame; only the column it leaves
    // needs clearing here.
    if (right && !left) {
        if (game.player_x + game.player_w < game.screen_w - SHIP_SIDE_MARGIN) {
            vline(game.back_buffer, game.player_x, game.player_y, bottom, 0);
            game.player_x += 1;
        }
    } else if (left && !right) {
        if (game.player_x > SHIP_SIDE_MARGIN) {
            vline(game.back_buffer, game.player_x + game.player_w - 1, game.player_y, bottom, 0);
            game.player_x -= 1;
        }
    }
}

void fire()
{
    if (!play_action_held(ACTION_FIRE)) {
        game.fire_latch = FLAG_FALSE;
        return;
    }
    if (game.fire_latch == 0 && game.shots_in_flight == 0) {
        game.shots_in_flight = 1;
        Shot &shot = game.player_shots[1];
        shot.length = PLAYER_SHOT_LENGTH;
        shot.x = game.player_x + 12;
        shot.y = game.player_y - shot.length;
        shot.colour = PLAYER_SHOT_COLOUR_LOW;
        shot.colour_rising = FLAG_TRUE;
        play_effect(SFX_WHISTLE, pan_for_x(game.player_x));
    }
    game.fire_latch = FLAG_TRUE;
}

void open_pause_box()
{
    // No latch: a P still held after the box closes opens it again next frame.
    // A window that lost the keyboard pauses as P does: the player is
    // elsewhere. So does a pad pulled out: the player must pick up the keys.
    const bool asked = take_pause_request();
    if (!play_action_held(ACTION_PAUSE) && !asked) {
        return;
    }
    int centre_x = game.screen_w / 2;
    int centre_y = game.screen_h / 2 - game.screen_h / 24;
    show_message_box(centre_x - 30, centre_y - 12, centre_x + 30, centre_y + 12, 36, 0, 36, 18, 15,
                     "Pause");
    forget_pause_requests();
}

// A save that failed says so over the play field, why, and what "Continue
// Game" will take up instead: the game saved before, which stays, or none.
void show_save_failure(int error)
{
    char reason[64];
    std::snprintf(reason, sizeof reason, "%s.", save_failure_reason(error));
    const bool older = saved_game_available();
    const char *const lines[] = {
        "The game could not be saved:",
        reason,
        "",
        "\"Continue Game\" goes back to",
        older ? "the game saved before." : "nothing: no game is saved.",
    };
    constexpr int count = sizeof lines / sizeof lines[0];
    int widest = 0;
    for (const char *line : lines) {
        widest = std::max(widest, text_length(game.main_font, line));
    }
    const int half_w = widest / 2 + 14;
    const int half_h = (count * MESSAGE_LINE_STEP + 12) / 2;
    const int centre_x = game.screen_w / 2;
    const int centre_y = game.screen_h / 2 - game.screen_h / 24;
    show_message_lines(centre_x - half_w, centre_y - half_h, centre_x + half_w, centre_y + half_h,
                       36, 0, 36, 18, 15, lines, count);
}

void save_and_quit()
{
    if (!play_action_held(ACTION_QUIT)) {
        game.escape_latch = FLAG_FALSE;
        return;
    }
    if (game.escape_latch == 0) {
        // The saved picture holds no stars: a continued game lays out its own.
        erase_starfield();
        const int error = save_game();
        if (error != 0) {
            show_save_failure(error);
        }
        fade_out_palette(5);
        game.level_over = FLAG_TRUE;
        game.quit_to_menu = FLAG_TRUE;
    }
    game.escape_latch = FLAG_TRUE;
}

} // namespace

void handle_input()
{
    poll_play_input();
    move_ship();
    fire();
    open_pause_box();
    save_and_quit();
}

// The game-over and victory sequences: a short story on a full-screen page,
// then the high-score entry. A finished game cannot be continued.
#include "screens/end_sequences.h"

#include "app/game_state.h"
#include "app/key_wait.h"
#include "app/present.h"
#include "app/saved_game.h"
#include "app/sounds.h"
#include "app/sprites.h"
#include "file_guards/picture_check.h"
#include "play/frame_drawing.h"
#include "play/starfield.h"
#include "screens/high_scores.h"

namespace
{

struct StoryLine {
    const char *text;
    int offset_y; // from the middle of the screen
    int colour;   // index of game_palette
};

constexpr StoryLine GAME_OVER_STORY[] = {
    {"Game Over!", -36, 31},
    {"The alien invasion was successful.", -12, 199},
    {"Once the enemy forces found your head,", 0, 198},
    {"they put it on display as a warning to", 12, 197},
    {"any other planets that might get in ", 24, 196},
    {"their way.", 36, 195},
};

constexpr int GAME_OVER_ALIEN = SPR_ALIEN_FIRST + 2 * 2 + 1; // kind 2, frame 1

constexpr const char *VICTORY_STORY[] = {
    "Congratulations!",
    "",
    "You have vanquished the alien threat",
    "and return victorious to your home world.",
    "Lavished with medals and trophies, your",
    "space ship will later be placed in a museum",
    "and your heroic story told to all who come",
    "to visit. Your skills are already revered",
    "throughout the galaxies, and all future",
    "alien defenders will aspire to be like you.",
    "Enjoy your success, my friend, for indeed",
    "you have earned it.",
};

constexpr int VICTORY_FIRST_Y = 50;
constexpr int VICTORY_LINE_STEP = 12;
constexpr int SHADOW_COLOUR = 254;
constexpr int STORY_COLOUR = 255;

// Waits for a key on a finished page, then leaves it faded out and blank.
void wait_and_fade_out()
{
    forget_pending_input();
    wait_for_key();
    fade_out_palette(5);
    clear_presented_picture();
    show_palette(black_palette);
}

void finish_game()
{
    game.quit_to_menu = FLAG_TRUE;
    clear_saved_game();
    enter_high_score();
}

// Puts the victory picture in place of the back buffer and returns its
// palette. A missing or unsuitable picture leaves the back buffer in place,
// cleared, with a black palette.
void load_victory_picture(PALETTE palette)
{
    for (int n = 0; n < PAL_SIZE; ++n) {
        palette[n] = black_palette[n];
    }
    // The library's BMP loader writes past its bitmap on a damaged picture;
    // the back buffer must stay 320x240 in 8 bits.
    BITMAP *picture = load_checked_picture(VICTORY_PICTURE_FILE, game.screen_w, game.screen_h,
                                           ANY_PICTURE, palette);
    if (picture != nullptr) {
        destroy_bitmap(game.back_buffer);
        game.back_buffer = picture;
        return;
    }
    for (int n = 0; n < PAL_SIZE; ++n) {
        palette[n] = black_palette[n];
    }
    clear_bitmap(game.back_buffer);
}

} // namespace

void complete_last_picture()
{
    draw_enemy_shots();
    draw_starfield();
}

void show_game_over()
{
    complete_last_picture();
    present_frame();
    shrink_transition();

    clear_bitmap(game.back_buffer);
    show_palette(black_palette);
    int middle_x = game.screen_w / 2;
    int middle_y = game.screen_h / 2;
    for (const StoryLine &line : GAME_OVER_STORY) {
        textout_centre_ex(game.back_buffer, game.main_font, line.text, middle_x,
                          middle_y + line.offset_y, line.colour, -1);
    }
    draw_sprite_slot(middle_x - 12, middle_y - 68, GAME_OVER_ALIEN);
    present_frame();
    fade_in_palette(game.game_palette, 5);
    play_effect(SFX_GAMEOVER, 127);
    wait_and_fade_out();
    finish_game();
}

void shrink_transition()
{
    int screen_w = game.screen_w;
    int screen_h = game.screen_h;
    for (int s = 0; s < screen_w / 2; ++s) {
        int x = s;
        int y = (s * screen_h) / screen_w;
        int w = screen_w - 2 * s;
        int h = (w * screen_h) / screen_w;
        BITMAP *shown = begin_screen_drawing();
        stretch_blit(game.back_buffer, shown, 0, 0, screen_w, screen_h, x, y, w, h);
        // The frame and the row below it blacken whatever the larger image of
        // the previous step left outside this one.
        rect(shown, x, y, x + w, y + h, 0);
        rect(shown, 0, y + h + 1, screen_w - 1, screen_h - 1, 0);
        finish_screen_drawing();
        rest(5);
    }
}

void show_victory()
{
    PALETTE palette;
    load_victory_picture(palette);
    // White text on a grey shadow, whatever the picture holds in these entries.
    palette[SHADOW_COLOUR] = RGB{23, 23, 23, 0};
    palette[STORY_COLOUR] = RGB{63, 63, 63, 0};
    show_palette(black_palette);
    int middle_x = game.screen_w / 2;
    int y = VICTORY_FIRST_Y;
    for (const char *line : VICTORY_STORY) {
        textout_centre_ex(game.back_buffer, game.main_font, line, middle_x, y + 1, SHADOW_COLOUR,
                          -1);
        textout_centre_ex(game.back_buffer, game.main_font, line, middle_x, y, STORY_COLOUR, -1);
        y += VICTORY_LINE_STEP;
    }
    present_frame();
    fade_in_palette(palette, 5);
    wait_and_fade_out();
    finish_game();
}

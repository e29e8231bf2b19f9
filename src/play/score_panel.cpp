// The top strip of the play field: seven digit places for the score on the
// left, one reserve-ship icon per spare ship on the right.
#include "play/score_panel.h"

#include "app/game_state.h"
#include "app/sprites.h"

namespace
{

constexpr int DIGIT_PLACES = 7;
constexpr int DIGIT_SPACING = 19;
constexpr int FIRST_PLACE_X = 10; // left edge of the millions place
constexpr int ICON_SPACING = 22;

} // namespace

void draw_score_panel()
{
    // Units first, so the places fill from right to left. The places are never
    // cleared: each sprite is drawn over the one that stood there before.
    int32_t weight = 1;
    for (int k = 1; k <= DIGIT_PLACES; ++k) {
        int digit = (game.score / weight) % 10;
        bool blank = k >= 2 && weight > game.score;
        int slot = blank ? SPR_DIGIT_BLANK : SPR_DIGIT_0 + digit;
        draw_sprite_slot(FIRST_PLACE_X + DIGIT_SPACING * (DIGIT_PLACES - k), 0, slot);
        weight *= 10;
    }

    rectfill(game.back_buffer, 160, 0, game.screen_w, 30, 0);
    for (int n = 1; n <= game.lives; ++n) {
        draw_sprite_slot(game.screen_w - ICON_SPACING * n, 1, SPR_LIFE);
    }
}

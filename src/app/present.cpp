// Frame presentation: one full copy of the back buffer, no wait for retrace.
#include "app/present.h"

#include "app/game_state.h"

void present_frame()
{
    blit(game.back_buffer, screen, 0, 0, 0, 0, game.screen_w, game.screen_h);
}

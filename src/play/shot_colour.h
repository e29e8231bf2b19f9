// The pulsing colour of a shot in flight, shared by both sides' shots.
#pragma once

#include "app/game_state.h"

// One step of the pulse: up to `highest`, then down to `lowest`, and up again.
inline void pulse_shot_colour(Shot &shot, int lowest, int highest)
{
    if (shot.colour_rising == FLAG_TRUE) {
        ++shot.colour;
        if (shot.colour >= highest) {
            shot.colour_rising = FLAG_FALSE;
        }
    } else {
        --shot.colour;
        if (shot.colour <= lowest) {
            shot.colour_rising = FLAG_TRUE;
        }
    }
}

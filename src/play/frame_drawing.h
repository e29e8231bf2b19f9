// Erasing and drawing the moving objects of a play frame over the fixed
// picture of the back buffer, which is never cleared during play.
#pragma once

// Called by the per-frame loop (and kill_player): takes the player's shot, the
// aliens' shots and the stars off the back buffer.
void erase_moving_objects();

// Called by the per-frame loop (and level_cleared): ship, player's shot,
// aliens' shots, live aliens, then the stars behind them.
void draw_moving_objects();

void erase_player_shots();
void draw_player_shots();

// The active aliens' shots in their colours, slots 1..80.
void draw_enemy_shots();

// The live members of the formation in their current animation frames.
void draw_formation();

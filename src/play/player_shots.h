// The player's shot: its flight, its hits and the march speed-ups.
#pragma once

#include <cstdint>

#include "app/game_state.h"

// Called once per play frame, after erase_moving_objects.
void update_player_shots();

// -1 when (px, py) lies in the enemy's box, both far edges included, else 0.
int point_in_box(int px, int py, Enemy enemy);

// Live members among entries 1..columns * rows.
int count_live_enemies();

// The march period after an alien hit that left live_left aliens: shorter
// when 5, 3 or 1 are left, each with its own lower limit; otherwise unchanged.
int32_t march_period_after_hit(int32_t period, int live_left);

// The formation's turn in each frame: aliens' shots, invasion, clearing,
// firing and the march.
#pragma once

// Called once per play frame by the per-frame loop, after update_player_shots.
void update_enemies();

// Ends a level won: clears the field, shows the last frame, fades out.
void level_cleared();

int count_enemy_shots();     // active aliens' shots among entries 1..80
int all_aliens_dead();       // flag
int rightmost_live_column(); // 0 when none is alive
int leftmost_live_column();  // columns when none is alive
int lowest_live_row();       // 0 when none is alive

// Not yet written: minimal stand-ins so that the program links.
#include "play/formation.h"

void update_enemies() {}
void level_cleared() {}
int count_enemy_shots() { return 0; }
int all_aliens_dead() { return 0; }
int rightmost_live_column() { return 0; }
int leftmost_live_column() { return 0; }
int lowest_live_row() { return 0; }

// Not yet written: minimal stand-ins so that the program links.
#include "play/player_shots.h"

void update_player_shots() {}
int point_in_box(int, int, Enemy) { return 0; }
int count_live_enemies() { return 0; }

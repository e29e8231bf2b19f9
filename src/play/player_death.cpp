// Not yet written: minimal stand-ins so that the program links.
#include "play/player_death.h"

void kill_player() {}

// Not yet written: minimal stand-ins so that the program links.
#include "screens/end_sequences.h"

void show_game_over() {}
void shrink_transition() {}
void show_victory() {}

// Not yet written: minimal stand-ins so that the program links.
#include "screens/high_scores.h"

void enter_high_score() {}
void show_high_scores() {}
void read_line(FILE *, char *destination, size_t) { destination[0] = 0; }

// Not yet written: minimal stand-ins so that the program links.
#include "play/level.h"

void start_level() {}
void draw_ground() {}

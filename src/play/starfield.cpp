// Not yet written: minimal stand-ins so that the program links.
#include "play/starfield.h"

void init_starfield() {}
void draw_starfield() {}
void erase_starfield() {}

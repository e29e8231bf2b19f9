// Not yet written: minimal stand-ins so that the program links.
#include "play/score_panel.h"

void draw_score_panel() {}

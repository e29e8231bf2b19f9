// Not yet written: minimal stand-ins so that the program links.
#include "play/frame_drawing.h"

void erase_moving_objects() {}
void draw_moving_objects() {}
void erase_player_shots() {}
void draw_player_shots() {}

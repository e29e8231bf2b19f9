// Not yet written: minimal stand-ins so that the program links.
#include "play/ship_control.h"

void handle_input() {}

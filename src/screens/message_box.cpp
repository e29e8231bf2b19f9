// Not yet written: minimal stand-ins so that the program links.
#include "screens/message_box.h"

int show_message_box(int, int, int, int, int, int, int, int, int, const char *) { return 0; }

// Not yet written: minimal stand-ins so that the program links.
#include "screens/title_menu.h"

#include <cstdlib>
void show_title_menu() { std::exit(0); }

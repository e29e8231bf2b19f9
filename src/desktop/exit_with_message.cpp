// Ending the game on a failure it cannot play through: the library's message
// box, then exit status 1.
#include "desktop/exit_with_message.h"

#include <allegro.h>

#include <cstdlib>

void exit_with_message(const char *what, const char *detail)
{
    allegro_message("%s\n%s\n", what, detail);
    std::exit(1);
}

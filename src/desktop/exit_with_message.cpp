// The report of a failure to start: the library's message box, then exit
// status 1.
#include "desktop/exit_with_message.h"

#include <allegro.h>

#include <cstdlib>

void fail_startup(const char *what, const char *detail)
{
    allegro_message("%s\n%s\n", what, detail);
    std::exit(1);
}

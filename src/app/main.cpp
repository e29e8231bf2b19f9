// Entry point of the game binary.
#include <allegro.h>

#include "app/main_loop.h"

int main()
{
    main_loop();
}
END_OF_MAIN()

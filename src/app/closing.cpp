// The two ways out to the desktop, "Exit to OS" and the close button, as one:
// whatever the screen, the files end as they would on the menu's way out.
#include "app/closing.h"

#include <cstdlib>

#include "app/saved_game.h"
#include "desktop/display.h"

namespace
{

void (*kept_before_closing)() = nullptr;

} // namespace

void exit_to_desktop()
{
    clear_saved_game();
    std::exit(0);
}

void exit_if_close_asked()
{
    if (!take_close_request()) {
        return;
    }
    void (*keep)() = kept_before_closing;
    kept_before_closing = nullptr;
    if (keep != nullptr) {
        keep();
    }
    exit_to_desktop();
}

void keep_before_closing(void (*keep)())
{
    kept_before_closing = keep;
}

// Waiting for a key without keeping a core busy: the library's readkey()
// looks at the keyboard every millisecond while it waits, a cost paid for as
// long as a screen stands; this looks far less often and sleeps in between.
#include "app/key_wait.h"

#include <allegro.h>

#include "app/display.h"

namespace
{

// A key is seen at most this late, well below a frame of play; a shorter rest
// costs more waking up than the whole wait is allowed (docs/performance.md).
constexpr int KEY_LOOK_INTERVAL_MS = 10;

} // namespace

int wait_for_key()
{
    while (!keypressed()) {
        // The switch key never reaches the buffer; it is served here.
        switch_display_if_asked();
        rest(KEY_LOOK_INTERVAL_MS);
    }
    return readkey();
}

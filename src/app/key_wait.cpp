// Waiting for a key without keeping a core busy: the library's readkey()
// looks at the keyboard every millisecond while it waits, a cost paid for as
// long as a screen stands; this looks far less often and sleeps in between.
#include "app/key_wait.h"

#include <allegro.h>

#include <chrono>

#include "app/present.h"
#include "desktop/desktop_window.h"
#include "desktop/gamepad.h"
#include "desktop/key_presses.h"

namespace
{

// A key is seen at most this late, well below a frame of play; a shorter rest
// costs more waking up than the whole wait is allowed (docs/performance.md).
constexpr int KEY_LOOK_INTERVAL_MS = 10;

// Milliseconds since the first look: the pad's repeats count time in these.
int now_ms()
{
    using namespace std::chrono;
    static const steady_clock::time_point first_look = steady_clock::now();
    return static_cast<int>(duration_cast<milliseconds>(steady_clock::now() - first_look).count());
}

// A key, or the pad's push as a key; with `button` given, the pad's buttons
// are wanted as they are, and the one pushed is put there (a key leaves -1).
int wait_for_input(bool return_on_switch, int *button = nullptr)
{
    for (;;) {
        // Back from elsewhere: a key let go there is up. Learnt before a key is
        // taken, as the keyboard's return comes before any key pressed after
        // it: whatever follows a key taken then is judged knowing it.
        const bool key_waiting = keypressed();
        follow_keyboard_back();
        if (key_waiting) {
            return readkey();
        }
        if (button != nullptr) {
            *button = take_gamepad_button_push(now_ms());
            if (*button >= 0) {
                return 0;
            }
        } else if (const int push = take_gamepad_push(now_ms()); push != 0) {
            return push;
        }
        // The switch key never reaches the buffer; it is served here.
        const bool switched = follow_display_switch();
        // Nothing is drawn while a page waits: a window destroyed from
        // outside would go unnoticed without a look.
        check_window_exists();
        if (switched && return_on_switch) {
            return 0;
        }
        rest(KEY_LOOK_INTERVAL_MS);
    }
}

} // namespace

int wait_for_key()
{
    return wait_for_input(false);
}

int wait_for_key_or_switch()
{
    return wait_for_input(true);
}

int wait_for_pad_button()
{
    int button = -1;
    wait_for_input(false, &button);
    return button;
}

void forget_pending_input()
{
    // The desktop's repeats of a key held now are not keys pressed from now on.
    mark_held_keys_stale();
    clear_keybuf();
    forget_gamepad_pushes();
}

void forget_held_pad_inputs()
{
    forget_gamepad_pushes();
}

bool key_or_push_waiting()
{
    return keypressed() || take_gamepad_push(now_ms()) != 0;
}

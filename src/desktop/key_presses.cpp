// The keys as the keyboard sends them: the library reports each of the
// desktop's repeats as a new press and forgets the keys held when its window
// changes; this keeps what is physically down beside it.
#include "desktop/key_presses.h"

#include <allegro.h>
// After allegro.h, as it asks: the library's own X display and key map.
#include <xalleg.h>

#include <atomic>
#include <chrono>

// The library's own key array, which its keyboard driver fills; key[] is a
// copy of it, made at each poll.
extern "C" volatile char _key[];

namespace
{

constexpr int SCANCODES = KEY_MAX;

// Written by the library's input thread, read by the game's.
volatile char down[SCANCODES]{};
volatile char repeated[SCANCODES]{};
volatile char held_through_switch[SCANCODES]{};
volatile char stale[SCANCODES]{};
// When a key last went up, and whether it was marked stale then: a repeat
// that reaches the key callback just after its key's release (see
// take_press_verdict) is judged by them.
volatile char stale_when_released[SCANCODES]{};
volatile long long released_at_us[SCANCODES]{};
// Keys the library is about to release of its own accord: at each change of
// the keyboard focus it lets go of every key it holds.
volatile char made_up[SCANCODES]{};
// While a mode changes, the library lets go of every key as its old window
// loses the keyboard, with no focus callback to say so: no release is then
// believed, until the new window has the keyboard and the server says what is
// down.
volatile int settling = 0;
// Set when a window of the game took the keyboard back: the game's own
// thread then asks the server what is down.
volatile int relearn_asked = 0;
volatile int back_seen = 0;

// Each press's verdict, judged as it happens: once the game polls the
// keyboard, the library runs the key callback for a press only at the next
// poll, when later repeats and releases may already have come. Written by the
// low-level callback, read by the key callback; a press that never reaches
// the key callback (a modifier) is passed over by the next one that does.
constexpr int VERDICTS = 64;
struct Verdict {
    char scancode;
    char repeat;
    char stale;
};
Verdict verdicts[VERDICTS];
std::atomic<int> verdicts_written{0};
std::atomic<int> verdicts_read{0};

long long now_us()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void record_verdict(int scancode)
{
    const int n = verdicts_written.load();
    verdicts[n % VERDICTS] = Verdict{static_cast<char>(scancode), down[scancode], stale[scancode]};
    verdicts_written.store(n + 1);
}

// The low-level callback sees every press and release before anything else
// does; a release carries the 0x80 bit.
void follow_key(int code)
{
    const int scancode = code & 0x7f;
    if (scancode <= 0 || scancode >= SCANCODES) {
        return;
    }
    if ((code & 0x80) != 0) {
        if (settling != 0) {
            return;
        }
        if (made_up[scancode] != 0) {
            made_up[scancode] = 0;
            return;
        }
        stale_when_released[scancode] = stale[scancode];
        released_at_us[scancode] = now_us();
        down[scancode] = 0;
        repeated[scancode] = 0;
        held_through_switch[scancode] = 0;
        stale[scancode] = 0;
        return;
    }
    made_up[scancode] = 0;
    record_verdict(scancode);
    repeated[scancode] = down[scancode];
    down[scancode] = 1;
}
END_OF_FUNCTION(follow_key)

bool valid(int scancode)
{
    return scancode > 0 && scancode < SCANCODES;
}

} // namespace

void install_key_press_tracking()
{
    LOCK_FUNCTION(follow_key);
    LOCK_VARIABLE(down);
    LOCK_VARIABLE(repeated);
    LOCK_VARIABLE(held_through_switch);
    LOCK_VARIABLE(stale);
    LOCK_VARIABLE(stale_when_released);
    LOCK_VARIABLE(released_at_us);
    LOCK_VARIABLE(settling);
    LOCK_VARIABLE(relearn_asked);
    LOCK_VARIABLE(back_seen);
    LOCK_VARIABLE(made_up);
    LOCK_VARIABLE(verdicts);
    LOCK_VARIABLE(verdicts_written);
    LOCK_VARIABLE(verdicts_read);
    LOCK_FUNCTION(take_press_verdict);
    LOCK_FUNCTION(note_focus_change);
    LOCK_FUNCTION(note_keyboard_back);
    keyboard_lowlevel_callback = follow_key;
}

PressVerdict take_press_verdict(int scancode)
{
    const int written = verdicts_written.load();
    int n = verdicts_read.load();
    // Verdicts overwritten before they were read are lost, not misread.
    if (written - n > VERDICTS) {
        n = written - VERDICTS;
    }
    while (n < written) {
        const Verdict verdict = verdicts[n % VERDICTS];
        ++n;
        if (verdict.scancode == scancode) {
            verdicts_read.store(n);
            return PressVerdict{verdict.repeat != 0, verdict.stale != 0};
        }
    }
    verdicts_read.store(n);
    // Once play polls the keyboard, the library runs the low-level callback
    // only for the changes it finds at a poll, all of them before the poll's
    // key callbacks: the desktop's repeats reach the key callback alone, the
    // last maybe just after its key's release, and so does a key pressed and
    // let go between two polls.
    if (!valid(scancode)) {
        return PressVerdict{false, false};
    }
    if (down[scancode] != 0) {
        return PressVerdict{true, stale[scancode] != 0};
    }
    // Far sooner than a finger presses again.
    constexpr long long SAME_POLL_US = 20000;
    if (now_us() - released_at_us[scancode] < SAME_POLL_US) {
        return PressVerdict{true, stale_when_released[scancode] != 0};
    }
    return PressVerdict{false, false};
}
END_OF_FUNCTION(take_press_verdict)

bool press_is_repeat(int scancode)
{
    return valid(scancode) && repeated[scancode] != 0;
}

void learn_keys_held()
{
    char keymap[32] = {};
    if (_xwin.display == nullptr) {
        return;
    }
    XLOCK();
    XQueryKeymap(_xwin.display, keymap);
    XUNLOCK();
    char now_down[SCANCODES] = {};
    for (int keycode = 0; keycode < 256; ++keycode) {
        const int scancode = _xwin.keycode_to_scancode[keycode];
        if ((keymap[keycode / 8] & (1 << (keycode % 8))) != 0 && valid(scancode)) {
            now_down[scancode] = 1;
        }
    }
    // Key by key, so a repeat arriving meanwhile never finds its key up. A
    // key let go while no window of the game had the keyboard is up now; a
    // key pressed in another program is not the game's.
    for (int scancode = 1; scancode < SCANCODES; ++scancode) {
        const char held = now_down[scancode] != 0 && down[scancode] != 0 ? 1 : 0;
        down[scancode] = held;
        held_through_switch[scancode] = held;
        // A release the library still owes a held key stays made up.
        if (held == 0) {
            made_up[scancode] = 0;
            repeated[scancode] = 0;
            stale[scancode] = 0;
        }
    }
}

bool key_held_through_switch(int scancode)
{
    return valid(scancode) && held_through_switch[scancode] != 0;
}

void mark_held_keys_stale()
{
    for (int scancode = 1; scancode < SCANCODES; ++scancode) {
        stale[scancode] = down[scancode];
    }
}

bool key_is_stale(int scancode)
{
    return valid(scancode) && stale[scancode] != 0;
}

void begin_settling()
{
    back_seen = 0;
    settling = 1;
}

void note_focus_change()
{
    for (int scancode = 1; scancode < SCANCODES; ++scancode) {
        if (_key[scancode] != 0) {
            made_up[scancode] = 1;
        }
    }
}
END_OF_FUNCTION(note_focus_change)

void note_keyboard_back()
{
    note_focus_change();
    back_seen = 1;
    relearn_asked = 1;
}
END_OF_FUNCTION(note_keyboard_back)

bool is_settling()
{
    return settling != 0;
}

void end_settling()
{
    settling = 0;
    relearn_asked = 0;
    learn_keys_held();
}

void settle_keyboard(int longest_ms)
{
    constexpr int LOOK_MS = 5;
    for (int waited = 0; back_seen == 0 && waited < longest_ms; waited += LOOK_MS) {
        rest(LOOK_MS);
    }
    end_settling();
}

void follow_keyboard_back()
{
    if (relearn_asked != 0) {
        relearn_asked = 0;
        learn_keys_held();
    }
}

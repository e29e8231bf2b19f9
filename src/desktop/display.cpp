// Setting the graphics mode from the player's choice and switching it while
// the game runs. The picture stays 320x240; the presentation enlarges it.
#include "desktop/display.h"

#include <allegro.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "desktop/desktop_window.h"
#include "desktop/exit_with_message.h"
#include "desktop/key_presses.h"

namespace
{

// A mode change makes the server move the keyboard focus about; a focus loss
// this soon after a switch is the switch's own, not the player's (70 ticks a second).
constexpr int FOCUS_SETTLE_TICKS = 35;
constexpr int SWITCH_ATTEMPTS = 3;
constexpr int SWITCH_RETRY_MS = 100;
// How long a new window is given to take the keyboard; one that no manager
// focuses never does.
constexpr int KEYBOARD_SETTLE_MS = 300;
// The mode the game always had, before any choice: 320x240 full screen.
constexpr DisplayChoice FALLBACK_CHOICE{false, 1};

DisplayOptions given_options;
DisplayChoice chosen; // as the player asked, scale 0 meaning the largest
PictureLayout layout_in_use{1, 0, 0};
// Switch keys not yet served: each one switches once.
std::atomic<int> switches_asked{0};
// A choice the settings page asked for, not yet set.
bool change_asked = false;
DisplayChoice change_to;
volatile int focus_lost = 0;
volatile int switched_at = 0;
volatile int close_asked = 0;

// F11, or Enter pressed with Alt. The library gives a key pressed with Alt
// no character, judged from that very key press; its key[] and key_shifts
// may lag behind by a key or a poll, and keep an Alt let go while the window
// had no keyboard, so they are no guide.
bool is_switch_key(int key)
{
    const int scancode = key >> 8;
    const int character = key & 0xff;
    const bool enter = scancode == KEY_ENTER || scancode == KEY_ENTER_PAD;
    return scancode == KEY_F11 || (enter && character == 0);
}
END_OF_FUNCTION(is_switch_key)

// The keyboard handler calls this for every key before it reaches the
// buffer; returning 0 keeps the switch key from doing anything else.
int catch_switch_key(int key)
{
    const PressVerdict press = take_press_verdict(key >> 8);
    if (is_switch_key(key)) {
        if (!press.repeat) {
            switches_asked.fetch_add(1);
        }
        return 0;
    }
    // A page waiting for a new key takes no repeat of a key held as it opened,
    // whether the page marked it before the repeat came or before its
    // callback runs (the next poll).
    if (press.stale || key_is_stale(key >> 8)) {
        return 0;
    }
    return key;
}
END_OF_FUNCTION(catch_switch_key)

void note_focus_lost()
{
    // The library's made-up releases follow at once.
    note_focus_change();
    if (retrace_count - switched_at >= FOCUS_SETTLE_TICKS) {
        focus_lost = 1;
    }
}
END_OF_FUNCTION(note_focus_lost)

// The window manager's close request (the window's close button).
void note_close_request()
{
    close_asked = 1;
}
END_OF_FUNCTION(note_close_request)

// Enlarged, the screen takes the desktop's colour depth, so that the
// presentation owns the colours and the desktop around the picture stays
// black; a desktop or server without true colour gets the 8-bit screen. The
// game's own bitmaps and data stay 8-bit whatever the screen's depth.
bool set_mode_of_depth(int card, int w, int h, bool enlarged)
{
    const int depth = enlarged ? desktop_color_depth() : 8;
    if (depth > 8) {
        set_color_depth(depth);
        const bool set = set_gfx_mode(card, w, h, 0, 0) == 0;
        set_color_depth(8);
        if (set) {
            return true;
        }
        char refusal[ALLEGRO_ERROR_SIZE];
        std::snprintf(refusal, sizeof refusal, "%s", allegro_error);
        // Said only when the 8-bit screen is had: a server refusing every
        // mode refused more than true colour.
        if (set_gfx_mode(card, w, h, 0, 0) != 0) {
            return false;
        }
        std::fprintf(stderr,
                     "quasmoor: no %d-bit screen (%s); the enlarged picture is shown in 8 bits\n",
                     depth, refusal);
        return true;
    }
    if (enlarged) {
        std::fprintf(stderr, "quasmoor: the desktop has no true colour; the enlarged picture is "
                             "shown in 8 bits\n");
    }
    set_color_depth(8);
    return set_gfx_mode(card, w, h, 0, 0) == 0;
}

// Sets the mode for a choice. False when the library refused the mode.
// The desktop's size, or the picture's when the library cannot tell.
void desktop_size(int &desktop_w, int &desktop_h)
{
    if (get_desktop_resolution(&desktop_w, &desktop_h) != 0) {
        desktop_w = PICTURE_W;
        desktop_h = PICTURE_H;
    }
}

bool set_mode_for(const DisplayChoice &choice)
{
    int desktop_w = PICTURE_W;
    int desktop_h = PICTURE_H;
    desktop_size(desktop_w, desktop_h);
    const int fits = choice.windowed ? window_scale_fitting(desktop_w, desktop_h)
                                     : full_screen_scale_fitting(desktop_w, desktop_h);
    // A remembered or given scale larger than fits gives the largest that fits.
    const int k = choice.scale == 0 ? fits : std::min(choice.scale, fits);
    int w = PICTURE_W * k;
    int h = PICTURE_H * k;
    // Enlarged, full screen is a window the size of the desktop, in its own
    // resolution, that the window manager is asked to show full screen: it
    // stays in the window list, takes no grab, and pauses play when it loses
    // the keyboard. Only the 320x240 full screen changes the server's mode.
    const bool desktop_sized = !choice.windowed && k > 1;
    const int card =
        choice.windowed || desktop_sized ? GFX_AUTODETECT_WINDOWED : GFX_AUTODETECT_FULLSCREEN;
    if (desktop_sized) {
        w = desktop_w;
        h = desktop_h;
    }
    // The old window's loss of the keyboard, during the change, is the switch's own.
    switched_at = retrace_count;
    begin_settling();
    if (!set_mode_of_depth(card, w, h, k > 1)) {
        end_settling();
        return false;
    }
    set_window_title("Quasmoor");
    show_game_icon();
    if (desktop_sized) {
        ask_for_full_screen();
    }
    set_close_button_callback(note_close_request);
    // The new window does not know the keys held through the change: once it
    // has the keyboard, the server says which are down.
    settle_keyboard(KEYBOARD_SETTLE_MS);
    // A new mode forgets the switch callbacks; the game keeps running in the background.
    set_display_switch_mode(SWITCH_BACKGROUND);
    set_display_switch_callback(SWITCH_OUT, note_focus_lost);
    set_display_switch_callback(SWITCH_IN, note_keyboard_back);
    switched_at = retrace_count;
    layout_in_use = PictureLayout{k, (w - PICTURE_W * k) / 2, (h - PICTURE_H * k) / 2};
    return true;
}

// A busy X server can refuse a new mode for a moment (a full-screen window
// not yet mapped cannot take the keyboard): a switch tries a few times.
bool set_mode_trying(const DisplayChoice &choice)
{
    for (int attempt = 1; attempt <= SWITCH_ATTEMPTS; ++attempt) {
        if (set_mode_for(choice)) {
            return true;
        }
        std::fprintf(stderr, "quasmoor: the %s mode was refused (%s)%s\n",
                     choice.windowed ? "window" : "full-screen", allegro_error,
                     attempt < SWITCH_ATTEMPTS ? ", trying again" : "");
        rest(SWITCH_RETRY_MS);
    }
    return false;
}

// The mode for `next`; the file keeps the choice. When that mode is refused,
// the game stays in this one.
void change_mode(const DisplayChoice &next)
{
    if (set_mode_trying(next)) {
        chosen = next;
        // A folder that cannot be written only loses the choice.
        write_display_settings(chosen);
    } else if (!set_mode_trying(chosen)) {
        // Neither: the mode the game always had, which the next switch starts from.
        if (!set_mode_trying(FALLBACK_CHOICE)) {
            exit_with_message("Error setting graphics mode", allegro_error);
        }
        chosen.windowed = FALLBACK_CHOICE.windowed;
    }
}

// Full screen becomes a window and a window full screen.
void switch_mode()
{
    DisplayChoice next = chosen;
    next.windowed = !chosen.windowed;
    change_mode(next);
}

} // namespace

void set_display_options(const DisplayOptions &options)
{
    given_options = options;
}

bool open_display(const std::string &settings_text)
{
    chosen = apply_display_options(read_display_settings(settings_text), given_options);
    if (given_options.mode_given || given_options.scale != 0) {
        write_display_settings(chosen);
    }
    LOCK_FUNCTION(is_switch_key);
    LOCK_FUNCTION(catch_switch_key);
    LOCK_FUNCTION(note_focus_lost);
    LOCK_FUNCTION(note_close_request);
    LOCK_VARIABLE(switches_asked);
    LOCK_VARIABLE(focus_lost);
    LOCK_VARIABLE(close_asked);
    end_on_display_loss();
    install_key_press_tracking();
    keyboard_callback = catch_switch_key;
    // A busy server is tried again at start as at a switch.
    if (set_mode_trying(chosen)) {
        return true;
    }
    // What is in use, switched from and remembered is the mode actually set.
    if (!set_mode_trying(FALLBACK_CHOICE)) {
        return false;
    }
    chosen.windowed = FALLBACK_CHOICE.windowed;
    if (given_options.mode_given || given_options.scale != 0) {
        write_display_settings(chosen);
    }
    return true;
}

bool switch_display_if_asked()
{
    if (switches_asked.load() == 0 && !change_asked) {
        return false;
    }
    if (change_asked) {
        change_asked = false;
        change_mode(change_to);
    }
    // Two switch keys before the first is served come back to where they began.
    while (switches_asked.load() > 0) {
        switches_asked.fetch_sub(1);
        switch_mode();
    }
    forget_focus_loss();
    return true;
}

DisplayChoice display_in_use()
{
    return DisplayChoice{chosen.windowed, layout_in_use.scale};
}

DisplayChoice display_chosen()
{
    return chosen;
}

int largest_scale_fitting(bool windowed)
{
    int desktop_w = PICTURE_W;
    int desktop_h = PICTURE_H;
    desktop_size(desktop_w, desktop_h);
    return windowed ? window_scale_fitting(desktop_w, desktop_h)
                    : full_screen_scale_fitting(desktop_w, desktop_h);
}

void ask_display_change(const DisplayChoice &next)
{
    change_to = next;
    change_asked = true;
}

PictureLayout picture_layout()
{
    return layout_in_use;
}

bool take_focus_loss()
{
    if (focus_lost == 0) {
        return false;
    }
    focus_lost = 0;
    return true;
}

void forget_focus_loss()
{
    focus_lost = 0;
}

bool take_close_request()
{
    return close_asked != 0;
}

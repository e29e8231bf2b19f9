// Setting the graphics mode from the player's choice and switching it while
// the game runs. The picture stays 320x240; the presentation enlarges it.
#include "desktop/display.h"

#include <allegro.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "desktop/exit_with_message.h"

namespace
{

// A mode change makes the server move the keyboard focus about; a focus loss
// this soon after a switch is the switch's own, not the player's (70 ticks a second).
constexpr int FOCUS_SETTLE_TICKS = 35;
constexpr int SWITCH_ATTEMPTS = 3;
constexpr int SWITCH_RETRY_MS = 100;

DisplayOptions given_options;
DisplayChoice chosen; // as the player asked, scale 0 meaning the largest
PictureLayout layout_in_use{1, 0, 0};
// Switch keys not yet served: each one switches once.
std::atomic<int> switches_asked{0};
volatile int focus_lost = 0;
volatile int switched_at = 0;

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
    if (is_switch_key(key)) {
        switches_asked.fetch_add(1);
        return 0;
    }
    return key;
}
END_OF_FUNCTION(catch_switch_key)

void note_focus_lost()
{
    if (retrace_count - switched_at >= FOCUS_SETTLE_TICKS) {
        focus_lost = 1;
    }
}
END_OF_FUNCTION(note_focus_lost)

// Enlarged, the screen takes the desktop's colour depth, so that the
// presentation owns the colours and the desktop around the picture stays
// black; a desktop or server without true colour gets the 8-bit screen. The
// game's own bitmaps and data stay 8-bit whatever the screen's depth.
bool set_mode_of_depth(int card, int w, int h, bool enlarged)
{
    const int depth = enlarged ? desktop_color_depth() : 8;
    bool set = false;
    if (depth > 8) {
        set_color_depth(depth);
        set = set_gfx_mode(card, w, h, 0, 0) == 0;
        if (!set) {
            std::fprintf(stderr,
                         "quasmoor: no %d-bit screen (%s); the enlarged picture is shown in "
                         "8 bits\n",
                         depth, allegro_error);
        }
    } else if (enlarged) {
        std::fprintf(stderr, "quasmoor: the desktop has no true colour; the enlarged picture is "
                             "shown in 8 bits\n");
    }
    if (!set) {
        set_color_depth(8);
        set = set_gfx_mode(card, w, h, 0, 0) == 0;
    }
    set_color_depth(8);
    return set;
}

// Sets the mode for a choice. False when the library refused the mode.
bool set_mode_for(const DisplayChoice &choice)
{
    int desktop_w = PICTURE_W;
    int desktop_h = PICTURE_H;
    if (get_desktop_resolution(&desktop_w, &desktop_h) != 0) {
        desktop_w = PICTURE_W;
        desktop_h = PICTURE_H;
    }
    const int fits = choice.windowed ? window_scale_fitting(desktop_w, desktop_h)
                                     : full_screen_scale_fitting(desktop_w, desktop_h);
    // A remembered or given scale larger than fits gives the largest that fits.
    const int k = choice.scale == 0 ? fits : std::min(choice.scale, fits);
    int w = PICTURE_W * k;
    int h = PICTURE_H * k;
    int card = GFX_AUTODETECT_WINDOWED;
    if (!choice.windowed) {
        card = GFX_AUTODETECT_FULLSCREEN;
        // Scaled, the picture sits in the desktop's own resolution: no mode switch.
        if (k > 1) {
            w = desktop_w;
            h = desktop_h;
        }
    }
    if (!set_mode_of_depth(card, w, h, k > 1)) {
        return false;
    }
    set_window_title("Quasmoor");
    // A new mode forgets the switch callbacks; the game keeps running in the background.
    set_display_switch_mode(SWITCH_BACKGROUND);
    set_display_switch_callback(SWITCH_OUT, note_focus_lost);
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

// Full screen becomes a window and a window full screen; the file keeps the
// choice. When the other mode is refused, the game stays in this one.
void switch_mode()
{
    DisplayChoice next = chosen;
    next.windowed = !chosen.windowed;
    if (set_mode_trying(next)) {
        chosen = next;
        // A folder that cannot be written only loses the choice.
        write_display_settings(chosen);
    } else if (!set_mode_trying(chosen)) {
        exit_with_message("Error setting graphics mode", allegro_error);
    }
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
    LOCK_VARIABLE(switches_asked);
    LOCK_VARIABLE(focus_lost);
    keyboard_callback = catch_switch_key;
    if (set_mode_for(chosen)) {
        return true;
    }
    // The mode the game always had, before any choice.
    return set_mode_for(DisplayChoice{false, 1});
}

bool switch_display_if_asked()
{
    if (switches_asked.load() == 0) {
        return false;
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

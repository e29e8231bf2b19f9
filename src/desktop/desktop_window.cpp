// Xlib calls on the library's own window: the library makes and maps it, and
// this adds what a desktop expects of it. Every call holds the library's X lock.
#include "desktop/desktop_window.h"

#include <allegro.h>
// After allegro.h, as it asks: the library's display and window.
#include <X11/Xatom.h>
#include <xalleg.h>

#include <cstdio>
#include <unistd.h>
#include <vector>

// Drawn by the asset generator from the game's own sprite.
#include <quasmoor_icon_pixels.h>

namespace
{

// 70 ticks a second: a look at the window four times a second keeps an end
// well within a second of the window going.
constexpr int WINDOW_CHECK_TICKS = 17;
int window_checked_at = 0;
// Set around a request that may fail harmlessly, answered at once by XSync.
volatile int tolerating_errors = 0;

[[noreturn]] void end_now(const char *why)
{
    // Only a write and an exit: the connection, and perhaps the library's
    // lock, are gone with the display.
    std::fprintf(stderr, "quasmoor: %s; the game ends\n", why);
    _exit(1);
}

int on_connection_lost(Display *)
{
    end_now("the connection to the display was lost");
}

int on_x_error(Display *, XErrorEvent *event)
{
    if (tolerating_errors != 0) {
        return 0;
    }
    char why[96];
    std::snprintf(why, sizeof why, "the display refused a request (X error %d)",
                  static_cast<int>(event->error_code));
    end_now(why);
}

// The top-level window the desktop sees: the library draws in a child of it.
Window top_window()
{
    return _xwin.wm_window != None ? _xwin.wm_window : _xwin.window;
}

bool window_manager_running()
{
    const Atom manager = XInternAtom(_xwin.display, "WM_S0", False);
    return XGetSelectionOwner(_xwin.display, manager) != None;
}

} // namespace

void end_on_display_loss()
{
    XSetIOErrorHandler(on_connection_lost);
    XSetErrorHandler(on_x_error);
}

void show_game_icon()
{
    if (_xwin.display == nullptr || top_window() == None) {
        return;
    }
    // The property's 32-bit items are longs to Xlib.
    std::vector<long> cardinals;
    cardinals.reserve(2 + sizeof ICON_ARGB / sizeof ICON_ARGB[0]);
    cardinals.push_back(ICON_SIZE);
    cardinals.push_back(ICON_SIZE);
    for (uint32_t pixel : ICON_ARGB) {
        cardinals.push_back(static_cast<long>(pixel));
    }
    XLOCK();
    const Atom icon = XInternAtom(_xwin.display, "_NET_WM_ICON", False);
    XChangeProperty(_xwin.display, top_window(), icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(cardinals.data()),
                    static_cast<int>(cardinals.size()));
    XFlush(_xwin.display);
    XUNLOCK();
}

void ask_for_full_screen()
{
    if (_xwin.display == nullptr || top_window() == None) {
        return;
    }
    XLOCK();
    Display *display = _xwin.display;
    const Window window = top_window();
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom full_screen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    if (window_manager_running()) {
        // The window is mapped: the manager owns its state and takes the request.
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = window;
        request.xclient.message_type = state;
        request.xclient.format = 32;
        request.xclient.data.l[0] = 1; // add
        request.xclient.data.l[1] = static_cast<long>(full_screen);
        request.xclient.data.l[3] = 1; // from an application
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &request);
    } else {
        // Nobody manages the window: it covers the desktop at the origin as
        // made, says what it is, and takes the keyboard the player typed in.
        XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&full_screen), 1);
        XRaiseWindow(display, window);
        // A window not yet shown cannot take the keyboard: the game then
        // waits for a click or a focus as in a window.
        XSync(display, False);
        tolerating_errors = 1;
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        tolerating_errors = 0;
    }
    XFlush(display);
    XUNLOCK();
}

void check_window_exists()
{
    if (_xwin.display == nullptr || top_window() == None ||
        retrace_count - window_checked_at < WINDOW_CHECK_TICKS) {
        return;
    }
    window_checked_at = retrace_count;
    XWindowAttributes attributes;
    XLOCK();
    XGetWindowAttributes(_xwin.display, top_window(), &attributes);
    XUNLOCK();
}

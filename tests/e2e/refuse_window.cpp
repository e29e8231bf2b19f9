// Loaded into the real game with LD_PRELOAD by the display's and start-up's
// tests: every window is refused, as by a server that cannot make one (or the
// first QUASMOOR_REFUSE_WINDOWS ones, as by a busy server, or all but the
// first QUASMOOR_ALLOW_WINDOWS ones, as by a server that goes wrong
// meanwhile), and with QUASMOOR_REFUSE_FULL_SCREEN set every full screen
// too. Like the library when a driver fails, it has first closed the mode in
// use, so the game is left with no screen until it sets one again. Other
// modes go to the library.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include <allegro.h>

extern "C" int set_gfx_mode(int card, int w, int h, int v_w, int v_h)
{
    using SetGfxMode = int (*)(int, int, int, int, int);
    static const auto library_set_gfx_mode =
        reinterpret_cast<SetGfxMode>(dlsym(RTLD_NEXT, "set_gfx_mode"));
    static char *const library_error = static_cast<char *>(dlsym(RTLD_DEFAULT, "allegro_error"));
    // The enlarged full screen is a window the size of the desktop.
    // Looked up, not linked: the preload also reaches programs without the library.
    using GetDesktopResolution = int (*)(int *, int *);
    static const auto desktop_resolution =
        reinterpret_cast<GetDesktopResolution>(dlsym(RTLD_DEFAULT, "get_desktop_resolution"));
    int desktop_w = 0;
    int desktop_h = 0;
    if (desktop_resolution != nullptr) {
        desktop_resolution(&desktop_w, &desktop_h);
    }
    const bool full_screen = card == GFX_AUTODETECT_FULLSCREEN ||
                             (card == GFX_AUTODETECT_WINDOWED && w == desktop_w && h == desktop_h);
    // QUASMOOR_REFUSE_WINDOWS=N refuses only the first N windows asked for.
    static int windows_asked = 0;
    const char *refused_windows = std::getenv("QUASMOOR_REFUSE_WINDOWS");
    const char *allowed_windows = std::getenv("QUASMOOR_ALLOW_WINDOWS");
    bool window_refused = false;
    if (!full_screen) {
        const int asked = windows_asked++;
        window_refused = allowed_windows != nullptr   ? asked >= std::atoi(allowed_windows)
                         : refused_windows != nullptr ? asked < std::atoi(refused_windows)
                                                      : true;
    }
    const bool refused =
        window_refused || (full_screen && std::getenv("QUASMOOR_REFUSE_FULL_SCREEN") != nullptr);
    if (refused) {
        library_set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
        std::strcpy(library_error, "refused by the test");
        return -1;
    }
    return library_set_gfx_mode(card, w, h, v_w, v_h);
}

// Loaded into the real game with LD_PRELOAD by the display's and start-up's
// tests: every window is refused, as by a server that cannot make one, and
// with QUASMOOR_REFUSE_FULL_SCREEN set every full screen too. Like the
// library when a driver fails, it has first closed the mode in use, so the
// game is left with no screen until it sets one again. Other modes go to the
// library.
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
    const bool refused =
        card == GFX_AUTODETECT_WINDOWED || (card == GFX_AUTODETECT_FULLSCREEN &&
                                            std::getenv("QUASMOOR_REFUSE_FULL_SCREEN") != nullptr);
    if (refused) {
        library_set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
        std::strcpy(library_error, "refused by the test");
        return -1;
    }
    return library_set_gfx_mode(card, w, h, v_w, v_h);
}

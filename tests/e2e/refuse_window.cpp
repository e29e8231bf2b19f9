// Loaded into the real game with LD_PRELOAD by the display's tests: every
// window is refused, as by a server that cannot make one. Like the library
// when a driver fails, it has first closed the mode in use, so the game is
// left with no screen until it sets one again. Full-screen modes go to the
// library.
#include <dlfcn.h>

#include <cstring>

#include <allegro.h>

extern "C" int set_gfx_mode(int card, int w, int h, int v_w, int v_h)
{
    using SetGfxMode = int (*)(int, int, int, int, int);
    static const auto library_set_gfx_mode =
        reinterpret_cast<SetGfxMode>(dlsym(RTLD_NEXT, "set_gfx_mode"));
    static char *const library_error = static_cast<char *>(dlsym(RTLD_DEFAULT, "allegro_error"));
    if (card == GFX_AUTODETECT_WINDOWED) {
        library_set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
        std::strcpy(library_error, "refused by the test");
        return -1;
    }
    return library_set_gfx_mode(card, w, h, v_w, v_h);
}

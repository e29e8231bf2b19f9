// Loaded into the real game with LD_PRELOAD by the true-colour tests: every
// mode asked for at a depth above 8 bits is refused, as by a server or
// desktop without true colour; 8-bit modes go to the library.
#include <dlfcn.h>

#include <cstring>

extern "C" int set_gfx_mode(int card, int w, int h, int v_w, int v_h)
{
    using SetGfxMode = int (*)(int, int, int, int, int);
    using GetColorDepth = int (*)();
    static const auto library_set_gfx_mode =
        reinterpret_cast<SetGfxMode>(dlsym(RTLD_NEXT, "set_gfx_mode"));
    static const auto get_color_depth =
        reinterpret_cast<GetColorDepth>(dlsym(RTLD_DEFAULT, "get_color_depth"));
    static char *const allegro_error = static_cast<char *>(dlsym(RTLD_DEFAULT, "allegro_error"));
    if (get_color_depth() > 8) {
        std::strcpy(allegro_error, "refused by the test");
        return -1;
    }
    return library_set_gfx_mode(card, w, h, v_w, v_h);
}

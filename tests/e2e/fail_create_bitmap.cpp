// Loaded into the real game with LD_PRELOAD by the start-up tests: the call
// of create_bitmap numbered QUASMOOR_FAIL_CREATE_BITMAP (1 for the first)
// returns NULL, as when memory runs out; every other call goes to the library.
#include <dlfcn.h>

#include <cstdlib>

struct BITMAP;

extern "C" BITMAP *create_bitmap(int width, int height)
{
    using CreateBitmap = BITMAP *(*)(int, int);
    static const auto library_create_bitmap =
        reinterpret_cast<CreateBitmap>(dlsym(RTLD_NEXT, "create_bitmap"));
    static int calls = 0;
    const char *failing = std::getenv("QUASMOOR_FAIL_CREATE_BITMAP");
    if (failing != nullptr && ++calls == std::atoi(failing)) {
        return nullptr;
    }
    return library_create_bitmap(width, height);
}

// Loaded into the real game with LD_PRELOAD by the shared-folder tests: every
// fsync and rename waits QUASMOOR_SLOW_WRITE_MS first, as on a slow or busy
// disk, so that the writes of two copies of the game overlap.
#include <cstdlib>
#include <dlfcn.h>
#include <time.h>

namespace
{

void wait_a_while()
{
    const char *text = std::getenv("QUASMOOR_SLOW_WRITE_MS");
    const long ms = text != nullptr ? std::atol(text) : 0;
    const timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

} // namespace

extern "C" int fsync(int descriptor)
{
    wait_a_while();
    auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return real(descriptor);
}

extern "C" int rename(const char *from, const char *to)
{
    wait_a_while();
    auto real = reinterpret_cast<int (*)(const char *, const char *)>(dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}

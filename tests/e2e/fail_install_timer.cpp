// Loaded into the real game with LD_PRELOAD by the start-up tests: the
// library's timer cannot be installed, as when no thread can be started for it.
extern "C" int install_timer()
{
    return -1;
}

// Probes in front of the scripted keyboard hooks of test_support.cpp.
#include "tests/support/key_probe.h"

#include <allegro.h>

#include <utility>

int scripted_keypressed();
int scripted_readkey();

namespace {

std::function<void()> readkey_probe;
std::function<void()> keypressed_probe;

int probed_keypressed()
{
    if (keypressed_probe) {
        keypressed_probe();
    }
    return scripted_keypressed();
}

int probed_readkey()
{
    if (readkey_probe) {
        readkey_probe();
    }
    return scripted_readkey();
}

// Installed once and left in place: installing hooks again can drain keys
// that the script still holds.
void install_probes()
{
    static bool installed = false;
    if (!installed) {
        install_keyboard_hooks(probed_keypressed, probed_readkey);
        installed = true;
    }
}

}  // namespace

void set_readkey_probe(std::function<void()> probe)
{
    readkey_probe = std::move(probe);
    install_probes();
}

void set_keypressed_probe(std::function<void()> probe)
{
    keypressed_probe = std::move(probe);
    install_probes();
}

void clear_key_probes()
{
    readkey_probe = nullptr;
    keypressed_probe = nullptr;
}

// The probes that the scripted keyboard of test_support.cpp runs before it
// answers the code under test.
#include "tests/support/key_probe.h"
#include "tests/support/scripted_keyboard.h"

#include <utility>

namespace
{

std::function<void()> readkey_probe;
std::function<void()> keypressed_probe;

} // namespace

void run_keypressed_probe()
{
    if (keypressed_probe) {
        keypressed_probe();
    }
}

void run_readkey_probe()
{
    if (readkey_probe) {
        readkey_probe();
    }
}

void set_readkey_probe(std::function<void()> probe)
{
    readkey_probe = std::move(probe);
}

void set_keypressed_probe(std::function<void()> probe)
{
    keypressed_probe = std::move(probe);
}

void clear_key_probes()
{
    readkey_probe = nullptr;
    keypressed_probe = nullptr;
}

// Lets a test look at the game at the moment it asks for a key: a probe runs
// just before each scripted readkey() or keypressed() answer to the code under
// test (not while clear_keybuf() empties the buffer), for example to copy the
// back buffer or the installed palette while a page is showing.
#pragma once

#include <functional>

void set_readkey_probe(std::function<void()> probe);
void set_keypressed_probe(std::function<void()> probe);
// Removes both probes; the scripted keys carry on as before.
void clear_key_probes();

// The hooks between the scripted keyboard of test_support.cpp, the test
// programs' main that installs it in Allegro, and the key probes it runs.
#pragma once

// Allegro's keyboard hooks: they answer keypressed() and readkey() from the
// script, and the main installs them before any test runs.
int scripted_keypressed();
int scripted_readkey();
// Takes the hooks out again, emptying the buffer without counting as a wait.
void remove_scripted_keyboard();

// Run the probe a test set with key_probe.h, if any, before each answer.
void run_keypressed_probe();
void run_readkey_probe();

// Shared by the in-process tests: a real game started under the headless X
// server in a private run folder, scripted keys, and a clean play state.
#pragma once

#include <allegro.h>

#include <string>

// Keys for the routines that wait with readkey(). Scripted keys survive
// clear_keybuf(), so a key queued before a screen appears is still the one
// that screen reads. A routine that reads more keys than were queued ends the
// test program with an error, so a test can never hang on a missing key.
void press_key(int scancode, int ascii = 0);
// For loops that wait with keypressed(): the key is reported after that many
// polls, and then read by the next readkey() or drained by clear_keybuf().
void press_key_after_polls(int scancode, int ascii, int polls);
int keys_left();
void clear_key_script();

// Holds or releases a key as the play frame's key[] array sees it.
void hold_key(int scancode, bool held);
void release_all_keys();

// Resets every field of the game state that play touches, keeping the
// resources loaded at start-up, and clears the back buffer.
void reset_play_state();

// The private run folder the test program works in (its current directory).
const std::string &test_run_dir();

// Writes a file in the run folder with exactly these bytes.
void write_file(const std::string &name, const std::string &bytes);
std::string read_file(const std::string &name);
bool file_exists(const std::string &name);

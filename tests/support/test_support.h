// Shared by the in-process tests: a real game started under the headless X
// server in a private run folder, a scripted keyboard, and a clean play state.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

// The scripted keyboard. Keys are typed into a buffer that keypressed(),
// readkey() and clear_keybuf() see as they see the library's own: readkey()
// hands out typed keys oldest first, and clear_keybuf() drains every key typed
// before it. What a test scripts is when each key is typed:
//
// press_key: the player presses the key when the code next waits for one, that
//   is at the first keypressed() or readkey() that finds the buffer empty
//   (never while clear_keybuf() empties it), after the keys scripted before it.
// press_key_after_polls: the same, but the key is typed only at the
//   (polls + 1)th keypressed() that finds the buffer empty; a readkey() that
//   finds it empty blocks, so it types the key at once.
// type_key_now: typed right away, as if during play or on a page before it
//   waits; it stays in the buffer until read or drained.
//
// A wait with nothing typed and nothing left to press would never end: it ends
// the test program with an error instead of hanging.
void press_key(int scancode, int ascii = 0);
void press_key_after_polls(int scancode, int ascii, int polls);
void type_key_now(int scancode, int ascii = 0);
// Keys neither read nor drained: those typed and waiting, and those still to
// be pressed.
int keys_left();
// Keys typed and waiting in the buffer.
int keys_waiting();
void clear_key_script();

// The scripted gamepad: connect_scripted_pad() makes the library see one pad
// (joy[0]: four sticks of two axes, eleven buttons, all at rest) without a
// driver, so poll_joystick() leaves what a test writes there alone. In play a
// test writes joy[0] directly; for a screen waiting for a key, change_pad()
// scripts a change among the keys to press: at the keypressed() that finds the
// buffer empty with this step next (after `polls` such polls), the change is
// made to joy[0] and no key is typed.
constexpr int SCRIPTED_PAD_STICKS = 4;
constexpr int SCRIPTED_PAD_BUTTONS = 11;
void connect_scripted_pad();
void disconnect_scripted_pad();
void change_pad(std::function<void(JOYSTICK_INFO &)> change, int polls = 0);

// Holds or releases a key as the play frame's key[] array sees it.
void hold_key(int scancode, bool held);
void release_all_keys();

// Resets every field of the game state that play touches, keeping the
// resources loaded at start-up, and clears the back buffer.
void reset_play_state();

// The private run folder the test program works in (its current directory).
const std::string &test_run_dir();

// Writes a file in the run folder with exactly these bytes. A saved game,
// snapshot, high-score table, picture or datafile is also kept as a fixture.
void write_file(const std::string &name, const std::string &bytes);

// The files the tests make are replayed through the game's loaders under
// valgrind (fuzz/replay/run-replay): when QUASMOOR_KEEP_FIXTURES names a
// folder, these bytes are kept in its subfolder named for the fuzz target that
// reads their kind ("fuzz_datafile", ...), under a name made from their
// contents. Otherwise nothing happens.
void keep_fixture(const char *fuzz_target, const std::string &bytes);
std::string read_file(const std::string &name);

// The descriptors this process holds open, for the tests of what a
// refused or abandoned file leaves behind.
size_t open_descriptors();
// The settings file's text as the game reads it at start-up (read_settings_text).
std::string settings_file_text();
bool file_exists(const std::string &name);

// The temporaries of writes to `target` with `suffix` in its folder: the
// files named after it, the suffix and any ending.
std::vector<std::string> temporaries_of(const std::string &target, const std::string &suffix);

// While one stands, no file grows past `bytes`: a longer write fails with
// EFBIG, as on a full disk (SIGXFSZ is ignored meanwhile).
class FileSizeLimit
{
  public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

  private:
    rlimit before_;
    void (*was_)(int);
};

// While one stands, no file can be opened beyond `more` new descriptors: the
// open-file limit is lowered to the lowest free descriptor plus `more`.
class OpenFileLimit
{
  public:
    explicit OpenFileLimit(int more);
    ~OpenFileLimit();
    OpenFileLimit(const OpenFileLimit &) = delete;
    OpenFileLimit &operator=(const OpenFileLimit &) = delete;

  private:
    rlimit before_;
};

// The library's retrace clock, `times` as fast from the start of the tests:
// fades and retrace waits count the same ticks in a fraction of the time.
// For tests that check what the game shows, not how long it takes; a change
// of display mode sets the clock back to the mode's own rate.
class FastRetrace : public testing::Environment
{
  public:
    explicit FastRetrace(int times) : times_(times) {}
    void SetUp() override;

  private:
    int times_;
};

// Once per press: the keyboard's own events fed to the game's callbacks as
// the library's driver feeds them (the low-level one first, then the key's),
// on the real display. A held switch key switches once, a repeat of a key held
// as a page opened never reaches the page, and a key pressed anew does.
#include <gtest/gtest.h>

#include <allegro.h>

#include <chrono>
#include <vector>

#include "desktop/display.h"
#include "desktop/key_presses.h"

// The library's own key array, which its driver fills.
extern "C" volatile char _key[];

namespace
{

constexpr int RELEASE = 0x80;

// One press as the driver reports it: what the key callback made of it.
int press(int scancode, int character = 0)
{
    keyboard_lowlevel_callback(scancode);
    return keyboard_callback(scancode << 8 | character);
}

void release(int scancode)
{
    keyboard_lowlevel_callback(scancode | RELEASE);
}

// Each test begins with the keyboard in the game's window and no key down,
// as the display's own X server says.
class KeyPresses : public testing::Test
{
  protected:
    void SetUp() override
    {
        end_settling();
    }
};

struct SwitchCase {
    const char *what;
    std::vector<int> events; // scancodes; with RELEASE, a key going up
    int switches;
};

TEST_F(KeyPresses, EachPhysicalPressOfASwitchKeySwitchesOnceWhateverTheRepeats)
{
    const SwitchCase cases[] = {
        {"F11 held with ten repeats",
         {KEY_F11, KEY_F11, KEY_F11, KEY_F11, KEY_F11, KEY_F11, KEY_F11, KEY_F11, KEY_F11, KEY_F11,
          KEY_F11 | RELEASE},
         1},
        {"two presses", {KEY_F11, KEY_F11 | RELEASE, KEY_F11, KEY_F11 | RELEASE}, 2},
        {"two presses, each repeated",
         {KEY_F11, KEY_F11, KEY_F11 | RELEASE, KEY_F11, KEY_F11, KEY_F11, KEY_F11 | RELEASE},
         2},
        {"Alt+Enter held", {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER | RELEASE}, 1},
    };
    for (const SwitchCase &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(switch_display_if_asked()); // nothing left from before
        const bool windowed_before = display_in_use().windowed;
        for (int event : c.events) {
            if ((event & RELEASE) != 0) {
                release(event & ~RELEASE);
            } else {
                // Enter comes without its character when Alt is held.
                EXPECT_EQ(press(event), 0) << "a switch key reached the buffer";
            }
        }
        const bool switched = switch_display_if_asked();
        // The new window takes the keyboard.
        end_settling();
        EXPECT_EQ(switched, c.switches > 0);
        EXPECT_EQ(display_in_use().windowed,
                  c.switches % 2 == 1 ? !windowed_before : windowed_before);
    }
}

TEST_F(KeyPresses, ARepeatOfAKeyHeldAsAPageOpensIsNoNewKey)
{
    EXPECT_EQ(press(KEY_P, 'p'), KEY_P << 8 | 'p');
    EXPECT_FALSE(press_is_repeat(KEY_P));
    mark_held_keys_stale();
    EXPECT_TRUE(key_is_stale(KEY_P));
    EXPECT_EQ(press(KEY_P, 'p'), 0) << "the desktop's repeat reached the page";
    EXPECT_TRUE(press_is_repeat(KEY_P));
    // Another key is new, held P or not.
    EXPECT_EQ(press(KEY_SPACE, ' '), KEY_SPACE << 8 | ' ');
    release(KEY_P);
    EXPECT_FALSE(key_is_stale(KEY_P));
    EXPECT_EQ(press(KEY_P, 'p'), KEY_P << 8 | 'p') << "a press anew was lost";
    EXPECT_FALSE(press_is_repeat(KEY_P));
    // Outside a page repeats go on as the desktop sends them (a menu's
    // highlight, a name's letters).
    EXPECT_EQ(press(KEY_P, 'p'), KEY_P << 8 | 'p');
    EXPECT_TRUE(press_is_repeat(KEY_P));
    release(KEY_P);
    release(KEY_SPACE);
}

// Once the game polls, the library runs the key callback only at the next
// poll: a press's later repeats and its release may have come by then.
TEST_F(KeyPresses, APressIsJudgedAsItHappenedNotAsItIsWhenTheCallbackRuns)
{
    ASSERT_FALSE(switch_display_if_asked());
    const bool windowed_before = display_in_use().windowed;
    // F11 pressed and repeated twice, then Shift (no callback), all before a poll.
    keyboard_lowlevel_callback(KEY_F11);
    keyboard_lowlevel_callback(KEY_F11);
    keyboard_lowlevel_callback(KEY_F11);
    keyboard_lowlevel_callback(KEY_LSHIFT);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(keyboard_callback(KEY_F11 << 8), 0);
    }
    release(KEY_F11);
    release(KEY_LSHIFT);
    EXPECT_TRUE(switch_display_if_asked());
    end_settling();
    EXPECT_NE(display_in_use().windowed, windowed_before) << "not one switch";
    // P held as a page opens, repeated, then let go before the poll: the
    // repeat stays no new key; the press after it is one.
    press(KEY_P, 'p');
    mark_held_keys_stale();
    keyboard_lowlevel_callback(KEY_P);
    release(KEY_P);
    keyboard_lowlevel_callback(KEY_P);
    EXPECT_EQ(keyboard_callback(KEY_P << 8 | 'p'), 0) << "the repeat reached the page";
    EXPECT_EQ(keyboard_callback(KEY_P << 8 | 'p'), KEY_P << 8 | 'p') << "the new press was lost";
    // A repeat that came before the page marked P, its callback after.
    keyboard_lowlevel_callback(KEY_P);
    mark_held_keys_stale();
    EXPECT_EQ(keyboard_callback(KEY_P << 8 | 'p'), 0) << "the repeat reached the page";
    release(KEY_P);
    // Back as it was.
    press(KEY_F11);
    release(KEY_F11);
    EXPECT_TRUE(switch_display_if_asked());
    end_settling();
    EXPECT_EQ(display_in_use().windowed, windowed_before);
}

TEST_F(KeyPresses, EveryKeyFromTheFirstToTheLastIsMarkedHeldAsAPageOpens)
{
    for (int scancode : {static_cast<int>(KEY_A), KEY_MAX - 1}) {
        SCOPED_TRACE(scancode);
        press(scancode, 'a');
        mark_held_keys_stale();
        EXPECT_EQ(press(scancode, 'a'), 0) << "the repeat reached the page";
        release(scancode);
        EXPECT_EQ(press(scancode, 'a'), scancode << 8 | 'a');
        release(scancode);
    }
}

TEST_F(KeyPresses, TheLibrarysOwnReleasesAtAFocusChangeAreNotBelieved)
{
    press(KEY_LEFT);
    press(KEY_RIGHT);
    mark_held_keys_stale();
    // The library holds Left (not Right) as the window loses the keyboard;
    // the focus callback comes first, then the library lets go of Left.
    _key[KEY_LEFT] = 1;
    note_focus_change();
    _key[KEY_LEFT] = 0;
    release(KEY_LEFT);
    EXPECT_TRUE(key_is_stale(KEY_LEFT));
    press(KEY_LEFT);
    EXPECT_TRUE(press_is_repeat(KEY_LEFT)) << "a made-up release let a repeat count";
    // Only the one release was made up: Right's is the player's.
    release(KEY_RIGHT);
    EXPECT_FALSE(key_is_stale(KEY_RIGHT));
    release(KEY_LEFT);
    EXPECT_FALSE(key_is_stale(KEY_LEFT)) << "a real release after the made-up one was lost";
    // Back: the server, asked on the game's thread, finds nothing down.
    press(KEY_LEFT);
    note_keyboard_back();
    follow_keyboard_back();
    EXPECT_FALSE(key_held_through_switch(KEY_LEFT));
    press(KEY_LEFT);
    EXPECT_FALSE(press_is_repeat(KEY_LEFT)) << "the first press after the return was a repeat";
    release(KEY_LEFT);
}

// Once play polls the keyboard, the library calls the low-level callback for
// the changes it finds at a poll only, all of them before the poll's key
// callbacks: a repeat reaches the key callback alone, maybe just after its
// key's release, and so does a key pressed and let go between two polls.
TEST_F(KeyPresses, ARepeatThatReachesTheKeyCallbackAloneIsARepeat)
{
    ASSERT_FALSE(switch_display_if_asked());
    const bool windowed_before = display_in_use().windowed;
    EXPECT_EQ(press(KEY_F11), 0);
    // Four repeats and one after the release: taken for presses, they would
    // switch back to where it began.
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(keyboard_callback(KEY_F11 << 8), 0);
    }
    release(KEY_F11);
    EXPECT_EQ(keyboard_callback(KEY_F11 << 8), 0);
    EXPECT_TRUE(switch_display_if_asked());
    end_settling();
    EXPECT_NE(display_in_use().windowed, windowed_before) << "not one switch";
    // P held as a page opens: neither its repeats nor the one after its
    // release are new keys; a key pressed anew is, and its own repeats too.
    press(KEY_P, 'p');
    mark_held_keys_stale();
    EXPECT_EQ(keyboard_callback(KEY_P << 8 | 'p'), 0) << "a repeat reached the page";
    release(KEY_P);
    EXPECT_EQ(keyboard_callback(KEY_P << 8 | 'p'), 0)
        << "the repeat after the release reached the page";
    EXPECT_EQ(press(KEY_P, 'p'), KEY_P << 8 | 'p') << "a press anew was lost";
    EXPECT_EQ(keyboard_callback(KEY_P << 8 | 'p'), KEY_P << 8 | 'p')
        << "a repeat outside a page was lost";
    release(KEY_P);
    EXPECT_EQ(keyboard_callback(KEY_P << 8 | 'p'), KEY_P << 8 | 'p');
    // A key pressed and let go between two polls reaches the key callback
    // alone too: a new press, once its key has been up a while.
    rest(40);
    EXPECT_EQ(keyboard_callback(KEY_F11 << 8), 0);
    EXPECT_TRUE(switch_display_if_asked());
    end_settling();
    EXPECT_EQ(display_in_use().windowed, windowed_before) << "not one switch back";
}

// The library's release at the focus's loss is made up once: the player's own
// release, in the window once the keyboard is back, is believed.
TEST_F(KeyPresses, OnlyOneReleaseIsMadeUpAtAFocusChange)
{
    press(KEY_LEFT);
    mark_held_keys_stale();
    _key[KEY_LEFT] = 1;
    note_focus_change();
    _key[KEY_LEFT] = 0;
    release(KEY_LEFT); // the library's
    EXPECT_TRUE(key_is_stale(KEY_LEFT));
    release(KEY_LEFT); // the player's
    EXPECT_FALSE(key_is_stale(KEY_LEFT)) << "the player's release was taken for a made-up one";
    press(KEY_LEFT);
    EXPECT_FALSE(press_is_repeat(KEY_LEFT)) << "a new press was taken for a repeat";
    release(KEY_LEFT);
}

// A key the server finds up when the keyboard comes back forgets all it was:
// its repeats, its mark as held when a page opened, and the release the
// library owed it.
TEST_F(KeyPresses, AKeyLetGoWhileAwayIsUpWhenTheKeyboardComesBack)
{
    press(KEY_LEFT);
    press(KEY_LEFT); // a repeat
    ASSERT_TRUE(press_is_repeat(KEY_LEFT));
    mark_held_keys_stale();
    _key[KEY_LEFT] = 1;
    note_keyboard_back(); // Left held by the library as the focus comes back
    _key[KEY_LEFT] = 0;
    follow_keyboard_back(); // nothing is down on this display
    EXPECT_FALSE(press_is_repeat(KEY_LEFT));
    EXPECT_FALSE(key_is_stale(KEY_LEFT));
    EXPECT_FALSE(key_held_through_switch(KEY_LEFT));
    // No release is owed: the next press and its release are the player's.
    press(KEY_LEFT);
    EXPECT_FALSE(press_is_repeat(KEY_LEFT));
    mark_held_keys_stale();
    release(KEY_LEFT);
    EXPECT_FALSE(key_is_stale(KEY_LEFT)) << "the player's release was taken for a made-up one";
}

// A switch waits for its new window to take the keyboard, however long ago
// an earlier window had it back. Measured one way only: a busy machine makes
// the wait longer, never shorter.
TEST_F(KeyPresses, ASwitchWaitsForItsOwnWindowToTakeTheKeyboard)
{
    note_keyboard_back(); // an earlier window's return
    follow_keyboard_back();
    constexpr int LONGEST_MS = 300;
    begin_settling();
    const auto started = std::chrono::steady_clock::now();
    settle_keyboard(LONGEST_MS);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(is_settling());
    EXPECT_GE(waited, std::chrono::milliseconds(LONGEST_MS / 2))
        << "the settling ended on an earlier window's return";
}

TEST_F(KeyPresses, ReleasesWhileANewWindowSettlesAreNotBelieved)
{
    press(KEY_RIGHT);
    begin_settling();
    EXPECT_TRUE(is_settling());
    release(KEY_RIGHT); // the library's own, as the old window goes
    press(KEY_RIGHT);
    EXPECT_TRUE(press_is_repeat(KEY_RIGHT)) << "a made-up release let a repeat count";
    // At the end the server says what is down: nothing, on this display.
    end_settling();
    EXPECT_FALSE(is_settling());
    press(KEY_RIGHT);
    EXPECT_FALSE(press_is_repeat(KEY_RIGHT));
    release(KEY_RIGHT);
}

} // namespace

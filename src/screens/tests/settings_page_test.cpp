// The settings page in process: it is drawn whole in black and then faded
// in, comes back as it was for Enter on an entry that asks nothing, and
// fades out as it closes, so the title menu fades in from black; a key typed
// before its question shows is not the answer.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdio>
#include <initializer_list>
#include <vector>

#include "app/game_state.h"
#include "desktop/gamepad.h"
#include "desktop/key_bindings.h"
#include "screens/settings_model.h"
#include "screens/settings_page.h"
#include "tests/support/frame_recorder.h"
#include "tests/support/key_probe.h"
#include "tests/support/pad_steps.h"
#include "tests/support/palette_watch.h"
#include "tests/support/picture_compare.h"
#include "tests/support/test_support.h"

namespace
{

// What the page shows is checked, not how long its fades take.
const testing::Environment *const fast_retrace =
    testing::AddGlobalTestEnvironment(new FastRetrace(8));

constexpr int FRAME_COLOUR = 36; // the page's frame, the pause box's steel blue

TEST(SettingsPage, ShowsItselfAndFadesOutAsItCloses)
{
    set_palette(game.game_palette);
    // Enter on the scale and the sound asks nothing and changes nothing.
    for (int scancode : {KEY_DOWN, KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ESC}) {
        press_key(scancode, scancode == KEY_ENTER ? 13 : 0);
    }
    watch_palette_before_first_picture();
    start_recording_frames();
    show_settings_page();
    stop_recording_frames();
    EXPECT_TRUE(stop_watching_palette_was_black()) << "the page was first shown in other colours";
    EXPECT_EQ(keys_left(), 0);
    const std::vector<RecordedFrame> &frames = recorded_frames();
    ASSERT_FALSE(frames.empty());
    const RecordedFrame &first = frames.front();
    ASSERT_EQ(first.w, 320);
    EXPECT_EQ(first.at(8, 6), FRAME_COLOUR) << "the page's frame";
    EXPECT_EQ(first.at(311, 233), FRAME_COLOUR) << "the page's frame";
    PALETTE after;
    get_palette(after);
    EXPECT_EQ(palette_difference(after, black_palette), "") << "the page did not fade out";
}

// The page reads Enter with another typed behind it (the desktop's repeat of
// the held Enter): the repeat is gone by the time the question waits. Enter
// comes after `keys_before_enter` other keys.
void type_a_repeat_of_the_enter_read(int keys_before_enter)
{
    set_readkey_probe([keys_before_enter, reads = 0]() mutable {
        if (++reads == keys_before_enter + 1) {
            type_key_now(KEY_ENTER, 13);
        }
    });
}

void press_keys(std::initializer_list<int> scancodes)
{
    for (int scancode : scancodes) {
        press_key(scancode, scancode == KEY_ENTER ? 13 : 0);
    }
}

// Down from the first entry to `entry`, then Enter on it.
void press_enter_on(int entry)
{
    for (int n = 0; n < entry; ++n) {
        press_key(KEY_DOWN);
    }
    press_key(KEY_ENTER, 13);
}

TEST(SettingsPage, AKeyTypedBeforeTheQuestionShowsIsNotTheKeyChosen)
{
    set_palette(game.game_palette);
    const KeyBindings before = key_bindings_in_use();
    // Enter on Left, then Z for it.
    const int left = SETTING_FIRST_KEY + ACTION_LEFT;
    type_a_repeat_of_the_enter_read(left);
    press_enter_on(left);
    press_keys({KEY_Z, KEY_ESC});
    show_settings_page();
    clear_key_probes();
    EXPECT_EQ(keys_left(), 0);
    EXPECT_EQ(key_bindings_in_use()[ACTION_LEFT][0], KEY_Z) << "not the key pressed for Left";
    use_key_bindings(before);
    std::remove("quasmoor.cfg");
}

TEST(SettingsPage, AKeyTypedBeforeThePadsQuestionShowsIsNoAnswer)
{
    ScriptedPad pad;
    set_palette(game.game_palette);
    const PadButtons before = pad_play_buttons_in_use();
    // Enter on the pad's fire, then another button for it.
    type_a_repeat_of_the_enter_read(SETTING_FIRST_PAD_BUTTON);
    press_enter_on(SETTING_FIRST_PAD_BUTTON);
    push_pad(PadInput::other_button);
    press_keys({KEY_ESC});
    show_settings_page();
    clear_key_probes();
    EXPECT_EQ(keys_left(), 0);
    EXPECT_EQ(pad_play_buttons_in_use()[0], OTHER_BUTTON) << "not the button pushed for fire";
    use_pad_play_buttons(before);
    std::remove("quasmoor.cfg");
}

// A key pressed where a pad button is asked for keeps the button the action
// had, whichever it was.
TEST(SettingsPage, AKeyKeepsThePadsOldButton)
{
    ScriptedPad pad;
    set_palette(game.game_palette);
    const PadButtons before = pad_play_buttons_in_use();
    PadButtons chosen = before;
    chosen[0] = OTHER_BUTTON;
    use_pad_play_buttons(chosen);
    press_enter_on(SETTING_FIRST_PAD_BUTTON);
    press_keys({KEY_Z, KEY_ESC});
    show_settings_page();
    EXPECT_EQ(keys_left(), 0);
    EXPECT_EQ(pad_play_buttons_in_use()[0], OTHER_BUTTON) << "the key did not keep the button";
    use_pad_play_buttons(before);
    std::remove("quasmoor.cfg");
}

} // namespace

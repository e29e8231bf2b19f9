// The settings page in process: it is drawn whole in black and then faded
// in, comes back as it was for Enter on an entry that asks nothing, and
// fades out as it closes, so the title menu fades in from black.
#include <gtest/gtest.h>

#include <allegro.h>

#include <vector>

#include "app/game_state.h"
#include "screens/settings_page.h"
#include "tests/support/frame_recorder.h"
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

} // namespace

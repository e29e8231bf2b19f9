// The pause box as the player sees it: each growing and shrinking step that
// reaches the screen, the message in the open box, the keys that close it,
// and the play field under it left exactly as it was.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "app/game_state.h"
#include "screens/message_box.h"
#include "tests/support/frame_recorder.h"
#include "tests/support/key_probe.h"
#include "tests/support/pad_steps.h"
#include "tests/support/test_support.h"

namespace
{

constexpr int OUTER = 36;
constexpr int MIDDLE = 0;
constexpr int INNER = 44; // the pause box uses 36 again; here the rings must differ
constexpr int FILL = 18;
constexpr int TEXT = 15;

struct Box {
    int left, top, right, bottom;
    bool empty() const
    {
        return left > right;
    }
    bool contains(const Box &other) const
    {
        return left <= other.left && top <= other.top && right >= other.right &&
               bottom >= other.bottom;
    }
    bool operator==(const Box &other) const
    {
        return left == other.left && top == other.top && right == other.right &&
               bottom == other.bottom;
    }
    bool operator!=(const Box &other) const
    {
        return !(*this == other);
    }
};

std::ostream &operator<<(std::ostream &out, const Box &box)
{
    if (box.empty()) {
        return out << "(nothing)";
    }
    return out << "(" << box.left << ", " << box.top << ") to (" << box.right << ", " << box.bottom
               << ")";
}

// A play field of colours that no part of the box uses, so every pixel a
// step draws differs from it.
std::vector<uint8_t> paint_background()
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < game.screen_h; ++y) {
        for (int x = 0; x < game.screen_w; ++x) {
            int colour = 100 + (x * 7 + y * 13) % 100;
            putpixel(game.back_buffer, x, y, colour);
            pixels.push_back(static_cast<uint8_t>(colour));
        }
    }
    return pixels;
}

int background_at(const std::vector<uint8_t> &background, int x, int y)
{
    return background[static_cast<size_t>(y) * game.screen_w + x];
}

// The smallest rectangle holding every pixel that differs from the background.
Box changed_area(const RecordedFrame &frame, const std::vector<uint8_t> &background)
{
    Box area{frame.w, frame.h, -1, -1};
    for (int y = 0; y < frame.h; ++y) {
        for (int x = 0; x < frame.w; ++x) {
            if (frame.at(x, y) != background_at(background, x, y)) {
                area = Box{std::min(area.left, x), std::min(area.top, y), std::max(area.right, x),
                           std::max(area.bottom, y)};
            }
        }
    }
    return area;
}

int back_buffer_differences(const std::vector<uint8_t> &background, const Box &within)
{
    int differences = 0;
    for (int y = within.top; y <= within.bottom; ++y) {
        for (int x = within.left; x <= within.right; ++x) {
            differences += getpixel(game.back_buffer, x, y) != background_at(background, x, y);
        }
    }
    return differences;
}

const Box WHOLE_SCREEN{0, 0, 319, 239};

// A frame as a bitmap, to draw the expected picture on.
BITMAP *bitmap_of(const RecordedFrame &frame)
{
    BITMAP *bitmap = create_bitmap(frame.w, frame.h);
    for (int y = 0; y < frame.h; ++y) {
        for (int x = 0; x < frame.w; ++x) {
            putpixel(bitmap, x, y, frame.at(x, y));
        }
    }
    return bitmap;
}

int differences(const RecordedFrame &frame, BITMAP *expected)
{
    int count = 0;
    for (int y = 0; y < frame.h; ++y) {
        for (int x = 0; x < frame.w; ++x) {
            count += getpixel(expected, x, y) != frame.at(x, y);
        }
    }
    return count;
}

int open_box(int x1, int y1, int x2, int y2, const char *text)
{
    start_recording_frames();
    int character = show_message_box(x1, y1, x2, y2, OUTER, MIDDLE, INNER, FILL, TEXT, text);
    stop_recording_frames();
    return character;
}

} // namespace

TEST(MessageBox, GrowsAndShrinksInStepsOfTwoAndRestoresThePlayField)
{
    struct Case {
        const char *name;
        int x1, y1, x2, y2;
        int steps; // in each phase
        Box first_grown, last_grown, first_shrunk, last_shrunk;
    };
    const Box pause_small{155, 108, 165, 112};
    const Box pause_large{131, 98, 189, 122};
    const Case cases[] = {
        {"pause box", 130, 98, 190, 122, 13, pause_small, pause_large, pause_large, pause_small},
        {"pause box, corners swapped", 190, 122, 130, 98, 13, pause_small, pause_large, pause_large,
         pause_small},
        {"pause box, x swapped", 190, 98, 130, 122, 13, pause_small, pause_large, pause_large,
         pause_small},
        {"pause box, y swapped", 130, 122, 190, 98, 13, pause_small, pause_large, pause_large,
         pause_small},
        // 64 x 32: 28 steps, an even count, so it opens at inset 2 and closes from 1.
        {"even step count",
         100,
         50,
         164,
         82,
         14,
         {128, 64, 136, 68},
         {102, 51, 162, 81},
         {101, 50, 163, 82},
         {127, 63, 137, 69}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset_play_state();
        std::vector<uint8_t> background = paint_background();
        press_key(KEY_ENTER, 13);
        open_box(c.x1, c.y1, c.x2, c.y2, "Pause");

        // Each step is one frame, then one with the message, then the last restore.
        const std::vector<RecordedFrame> &frames = recorded_frames();
        ASSERT_EQ(frames.size(), static_cast<size_t>(2 * c.steps + 2));
        std::vector<Box> boxes;
        for (const RecordedFrame &frame : frames) {
            boxes.push_back(changed_area(frame, background));
        }
        EXPECT_EQ(boxes[0], c.first_grown);
        EXPECT_EQ(boxes[c.steps - 1], c.last_grown);
        EXPECT_EQ(boxes[c.steps], c.last_grown) << "the open box with its message";
        EXPECT_EQ(boxes[c.steps + 1], c.first_shrunk);
        EXPECT_EQ(boxes[2 * c.steps], c.last_shrunk);
        EXPECT_TRUE(boxes[2 * c.steps + 1].empty()) << "last frame: " << boxes.back();
        for (int i = 1; i < c.steps; ++i) {
            EXPECT_TRUE(boxes[i].contains(boxes[i - 1]) && boxes[i] != boxes[i - 1])
                << "growing step " << i << ": " << boxes[i] << " after " << boxes[i - 1];
            const int shrinking = c.steps + 1 + i;
            EXPECT_TRUE(boxes[shrinking - 1].contains(boxes[shrinking]) &&
                        boxes[shrinking] != boxes[shrinking - 1])
                << "shrinking step " << i << ": " << boxes[shrinking] << " after "
                << boxes[shrinking - 1];
        }

        // The three rings and the fill of the open box, read at its top-left corner.
        const RecordedFrame &open = frames[c.steps];
        const Box &b = c.last_grown;
        EXPECT_EQ(open.at(b.left, b.top), OUTER);
        EXPECT_EQ(open.at(b.right, b.bottom), OUTER);
        EXPECT_EQ(open.at(b.left + 1, b.top + 1), MIDDLE);
        EXPECT_EQ(open.at(b.right - 2, b.bottom - 2), INNER);
        EXPECT_EQ(open.at(b.left + 3, b.top + 3), FILL);
        EXPECT_EQ(open.at(b.right - 3, b.bottom - 3), FILL);

        EXPECT_EQ(back_buffer_differences(background, WHOLE_SCREEN), 0);
    }
}

TEST(MessageBox, DrawsTheTextVerbatimAt13And7InsideTheCorner)
{
    reset_play_state();
    paint_background();
    text_mode(0);
    // Used as a format this text would print something else, or worse.
    const char *text = "5%d%s";
    press_key(KEY_ENTER, 13);
    open_box(130, 98, 190, 122, text);
    const std::vector<RecordedFrame> &frames = recorded_frames();
    ASSERT_EQ(frames.size(), 28u);

    // The open frame is the largest box with the text laid over it, transparent.
    BITMAP *expected = bitmap_of(frames[12]);
    textout_ex(expected, game.main_font, text, 143, 105, TEXT, -1);
    EXPECT_GT(differences(frames[12], expected), 0) << "the text must show in the box";
    EXPECT_EQ(differences(frames[13], expected), 0) << "pixels unlike the expected text";
    destroy_bitmap(expected);
    EXPECT_EQ(text_mode(0), -1) << "transparent text stays selected";
}

TEST(MessageBox, OnlyAKeyPressedOnceTheMessageShowsClosesIt)
{
    reset_play_state();
    std::vector<uint8_t> background = paint_background();
    type_key_now(KEY_P, 'p'); // the pause key, typed during play: discarded
    // Once the message shows, Q, and Z so soon after it that both are typed
    // before the box reads its key: Q closes it, Z is emptied on the way out.
    bool pressed = false;
    auto press_q_and_z = [&pressed] {
        if (!pressed) {
            pressed = true;
            type_key_now(KEY_Q, 'q');
            type_key_now(KEY_Z, 'z');
        }
    };
    set_keypressed_probe(press_q_and_z);
    set_readkey_probe(press_q_and_z);
    const int character = open_box(130, 98, 190, 122, "Pause");
    clear_key_probes();
    EXPECT_EQ(character, 'q');
    EXPECT_EQ(keys_left(), 0);
    EXPECT_EQ(back_buffer_differences(background, WHOLE_SCREEN), 0);
}

TEST(MessageBox, BoxesTooSmallToAnimateStillShowTheTextAndRestoreTheirArea)
{
    struct Case {
        const char *name;
        int x1, y1, x2, y2;
    };
    const Case cases[] = {
        {"four rows high: no step at all", 10, 10, 30, 14},
        {"no height (would divide by zero)", 10, 10, 50, 10},
        {"no width", 40, 40, 40, 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset_play_state();
        std::vector<uint8_t> background = paint_background();
        press_key(KEY_SPACE, ' ');
        EXPECT_EQ(open_box(c.x1, c.y1, c.x2, c.y2, "Pause"), ' ');
        // The message frame and the restoring frame only.
        const std::vector<RecordedFrame> &frames = recorded_frames();
        ASSERT_EQ(frames.size(), 2u);
        RecordedFrame unchanged{game.screen_w, game.screen_h, background};
        BITMAP *expected = bitmap_of(unchanged);
        textout_ex(expected, game.main_font, "Pause", c.x1 + 13, c.y1 + 7, TEXT, -1);
        EXPECT_GT(differences(unchanged, expected), 0);
        EXPECT_EQ(differences(frames[0], expected), 0) << "the message alone";
        destroy_bitmap(expected);
        // The saved area is columns x1 .. x2 - 1 and rows y1 .. y2.
        const Box saved{c.x1, c.y1, c.x2 - 1, c.y2};
        if (!saved.empty()) {
            EXPECT_EQ(back_buffer_differences(background, saved), 0);
        }
    }
}

// Start pauses, and is still held as the box appears: it must not close the
// box at once. The box answers with the character of the key the push stands for.
TEST(MessageBox, APadPushMadeOnceTheMessageShowsClosesIt)
{
    ScriptedPad pad;
    for (const PagePush &push : PAGE_PUSHES) {
        SCOPED_TRACE(push.name);
        reset_play_state();
        std::vector<uint8_t> background = paint_background();
        script_page_push(push);
        press_key(KEY_Q, 'q'); // closes the box only when the pad did not
        const int character =
            show_message_box(130, 98, 190, 122, OUTER, MIDDLE, INNER, FILL, TEXT, "Pause");
        int expected = 0; // another button or a direction: no character
        if (push.input == PadInput::button_0 || push.input == PadInput::start) {
            expected = '\r';
        } else if (push.input == PadInput::back) {
            expected = 27;
        }
        EXPECT_EQ(character, expected);
        EXPECT_EQ(keys_left(), 1) << "the box closed before the pad's push, or on the key";
        EXPECT_EQ(back_buffer_differences(background, WHOLE_SCREEN), 0);
    }
}

// The presentation and the switch of mode, in the game's own process: the
// switch key is caught before the keyboard buffer, a switch sets the other
// mode and shows the remembered picture in the palette of the moment, and a
// scaled presentation keeps the screen equal to the enlarged picture through
// frames and palette changes, in the picture's own colours on a true-colour
// screen without touching its border.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/game_state.h"
#include "app/present.h"
#include "desktop/display.h"
#include "tests/support/picture_compare.h"
#include "tests/support/test_support.h"

namespace
{

void draw_pattern(BITMAP *picture, int seed)
{
    for (int y = 0; y < picture->h; ++y) {
        for (int x = 0; x < picture->w; ++x) {
            putpixel(picture, x, y, (x * 7 + y * 3 + seed) % 256);
        }
    }
}

// A memory bitmap of a 1024x768 desktop in the place of the library's
// screen, cleared to `colour`. However the test ends, the real screen comes
// back at 1x in the game's palette, so that a failure stays one failure.
struct StandInScreen {
    StandInScreen(int depth, int colour) : real(screen), fake(create_bitmap_ex(depth, 1024, 768))
    {
        clear_to_color(fake.get(), colour);
        screen = fake.get();
    }
    ~StandInScreen()
    {
        screen = real;
        begin_presentation(1, 0, 0);
        show_palette(game.game_palette);
    }
    StandInScreen(const StandInScreen &) = delete;
    StandInScreen &operator=(const StandInScreen &) = delete;

    BITMAP *real;
    Picture fake;
};

// A key pressed and let go as the library hands it over: the low-level
// callback sees it go down, the key callback gets scancode << 8 | character,
// and the low-level callback sees it go up. What the key callback made of it.
int hand_over(int key)
{
    keyboard_lowlevel_callback(key >> 8);
    const int taken = keyboard_callback(key);
    keyboard_lowlevel_callback(key >> 8 | 0x80);
    return taken;
}

TEST(DisplaySwitch, TheSwitchKeysNeverReachTheBuffer)
{
    ASSERT_NE(keyboard_callback, nullptr);
    // Keys as the library hands them over: scancode << 8 | character, the
    // character 0 for a key pressed with Alt. Its held-key table and shift
    // flags may still say Alt after Alt went up (`stale_alt`): they do not count.
    struct KeyCase {
        const char *name;
        int key;
        bool stale_alt;
        bool switches;
    };
    const KeyCase cases[] = {
        {"F11", KEY_F11 << 8, false, true},
        {"Alt+Enter", KEY_ENTER << 8, false, true},
        {"Alt+Enter on the keypad", KEY_ENTER_PAD << 8, false, true},
        {"Enter", KEY_ENTER << 8 | 13, false, false},
        {"Enter after Alt went up elsewhere", KEY_ENTER << 8 | 13, true, false},
        {"Enter on the keypad after Alt went up", KEY_ENTER_PAD << 8 | 13, true, false},
        {"Ctrl+Enter", KEY_ENTER << 8 | 10, false, false},
        {"Alt+A", KEY_A << 8, false, false},
        {"Alt+Escape", KEY_ESC << 8, false, false},
        {"F10", KEY_F10 << 8, false, false},
        {"F12", KEY_F12 << 8, false, false},
    };
    for (const KeyCase &c : cases) {
        key_shifts = c.stale_alt ? KB_ALT_FLAG : 0;
        ::key[KEY_ALT] = c.stale_alt ? 1 : 0;
        EXPECT_EQ(hand_over(c.key), c.switches ? 0 : c.key) << c.name;
        key_shifts = 0;
        ::key[KEY_ALT] = 0;
        // Only a switch key asks for a switch; this one is carried out and undone.
        EXPECT_EQ(follow_display_switch(), c.switches) << c.name;
        EXPECT_EQ(display_in_use().windowed, c.switches) << c.name;
        if (c.switches) {
            hand_over(KEY_F11 << 8);
            follow_display_switch();
        }
        EXPECT_FALSE(follow_display_switch()) << c.name << ": asked only once";
    }
}

TEST(DisplaySwitch, EachSwitchKeySwitchesOnceThoughTheyComeTogether)
{
    // Keys taken before the game serves the first: each one switches.
    struct KeysCase {
        int count;
        bool windowed_after;
    };
    for (const KeysCase c : {KeysCase{1, true}, KeysCase{2, false}, KeysCase{3, true}}) {
        ASSERT_FALSE(display_in_use().windowed);
        for (int n = 0; n < c.count; ++n) {
            hand_over(n % 2 == 0 ? KEY_F11 << 8 : KEY_ENTER << 8);
        }
        EXPECT_TRUE(follow_display_switch()) << c.count << " keys";
        EXPECT_EQ(display_in_use().windowed, c.windowed_after) << c.count << " keys";
        EXPECT_FALSE(follow_display_switch()) << c.count << " keys: all served at once";
        if (c.windowed_after) {
            hand_over(KEY_F11 << 8);
            follow_display_switch();
        }
    }
}

TEST(DisplaySwitch, ShowsTheRememberedPictureInThePaletteOfTheMoment)
{
    ASSERT_FALSE(display_in_use().windowed);
    PALETTE palette;
    fill_palette(palette, 5);
    show_palette(palette);
    draw_pattern(game.back_buffer, 11);
    present_frame();
    // Drawn over what is shown, as the game-over story does: remembered too.
    BITMAP *drawing = begin_screen_drawing();
    rectfill(drawing, 10, 20, 60, 50, 44);
    finish_screen_drawing();
    Picture picture = copy_of(game.back_buffer);
    rectfill(picture.get(), 10, 20, 60, 50, 44);
    // The back buffer moves on without being shown: the switch shows what was shown.
    clear_to_color(game.back_buffer, 3);

    for (bool windowed : {true, false}) {
        hand_over(KEY_F11 << 8);
        ASSERT_TRUE(follow_display_switch());
        EXPECT_EQ(display_in_use().windowed, windowed);
        EXPECT_EQ(display_in_use().scale, 1) << "the 320x240 desktop fits 1x only";
        EXPECT_EQ(std::string(gfx_driver->name), windowed ? "X11 window" : "X11 fullscreen");
        ASSERT_EQ(screen->w, 320);
        EXPECT_EQ(first_difference(screen, picture.get()), "") << "windowed " << windowed;
        PALETTE installed;
        get_palette(installed);
        EXPECT_EQ(palette_difference(installed, palette), "") << "windowed " << windowed;
        EXPECT_EQ(read_file(SETTINGS_FILE),
                  windowed ? "[display]\nmode = window\n" : "[display]\nmode = fullscreen\n");
    }
}

// Presses F11 once from the library's timer, as a player would in the middle of a fade.
volatile int switch_key_pressed = 0;
void press_switch_key()
{
    if (switch_key_pressed == 0) {
        switch_key_pressed = 1;
        hand_over(KEY_F11 << 8);
    }
}
END_OF_FUNCTION(press_switch_key)

TEST(DisplaySwitch, HappensInTheMiddleOfAFade)
{
    const bool windowed = display_in_use().windowed;
    PALETTE palette;
    fill_palette(palette, 9);
    show_palette(black_palette);
    draw_pattern(game.back_buffer, 4);
    present_frame();
    LOCK_FUNCTION(press_switch_key);
    // A fade at speed 5 lasts about 400 ms; the key comes after 150.
    install_int(press_switch_key, 150);
    fade_in_palette(palette, 5);
    remove_int(press_switch_key);
    EXPECT_NE(display_in_use().windowed, windowed) << "no switch during the fade";
    EXPECT_EQ(first_difference(screen, game.back_buffer), "");
    PALETTE installed;
    get_palette(installed);
    EXPECT_EQ(palette_difference(installed, palette), "") << "the fade did not end at its palette";
    // Back to the mode the other tests expect.
    if (display_in_use().windowed != windowed) {
        hand_over(KEY_F11 << 8);
        follow_display_switch();
    }
}

TEST(DisplaySwitch, AScaledScreenFollowsThePicturesAndPalettes)
{
    // A memory screen of a 1024x768 desktop stands in for the mode's: 2x
    // first, then a new mode at 3x, as a switch from a window can bring.
    struct Layout {
        int scale;
        int left;
        int top;
    };
    const Layout layouts[] = {{2, 192, 144}, {3, 32, 24}};
    StandInScreen stand_in(8, 0);
    BITMAP *fake = stand_in.fake.get();
    Layout at = layouts[0];
    ASSERT_TRUE(begin_presentation(at.scale, at.left, at.top));

    Picture expected(create_bitmap(1024, 768));
    std::mt19937 random(7);
    draw_pattern(game.back_buffer, 1);
    for (int frame = 0; frame < 40; ++frame) {
        bool presented = false;
        if (frame == 20) {
            // A new mode: the screen is black, the remembered picture is not.
            at = layouts[1];
            clear_to_color(fake, 0);
            ASSERT_TRUE(begin_presentation(at.scale, at.left, at.top));
        } else if (frame == 25 || frame == 8) {
            // Drawing over what the screen shows, as the game-over story shrinks its picture.
            BITMAP *drawing = begin_screen_drawing();
            rectfill(drawing, 40 + frame, 30, 99, 79, 222);
            finish_screen_drawing();
            rectfill(game.back_buffer, 40 + frame, 30, 99, 79, 222);
            presented = true;
        } else if (frame == 30) {
            // The screen blackened, then the picture it showed before: all of it comes back.
            clear_presented_picture();
        } else {
            int x = static_cast<int>(random() % 320), y = static_cast<int>(random() % 240);
            rectfill(game.back_buffer, x, y, x + 9, y + 3, static_cast<int>(random() % 256));
        }
        if (frame % 7 == 0) {
            PALETTE palette;
            fill_palette(palette, frame);
            show_palette(palette);
        }
        if (!presented) {
            present_frame();
        }
        clear_to_color(expected.get(), 0);
        stretch_blit(game.back_buffer, expected.get(), 0, 0, 320, 240, at.left, at.top,
                     320 * at.scale, 240 * at.scale);
        ASSERT_EQ(first_difference(screen, expected.get()), "") << "frame " << frame;
    }
}

TEST(DisplaySwitch, AScaledScreenIsWrittenOnlyWhereThePictureChanged)
{
    StandInScreen stand_in(8, 0);
    BITMAP *fake = stand_in.fake.get();
    ASSERT_TRUE(begin_presentation(3, 32, 24));
    draw_pattern(game.back_buffer, 3);
    present_frame();
    // A mark in the picture's first block and in its last: a frame that
    // changes nothing leaves both, one that changes the first block rewrites
    // that block only.
    const int mark = (getpixel(fake, 32, 24) + 1) % 256;
    const int last_mark = (getpixel(fake, 991, 743) + 1) % 256;
    putpixel(fake, 32, 24, mark);
    putpixel(fake, 991, 743, last_mark);
    present_frame();
    EXPECT_EQ(getpixel(fake, 32, 24), mark) << "an unchanged frame was sent";
    putpixel(game.back_buffer, 0, 0, getpixel(game.back_buffer, 0, 0) ^ 1);
    present_frame();
    EXPECT_EQ(getpixel(fake, 32, 24), getpixel(game.back_buffer, 0, 0));
    EXPECT_EQ(getpixel(fake, 991, 743), last_mark) << "more than the change was sent";
}

// The 1x colour of an index, as the library shows a six-bit component, by hand.
int shown_by_hand(const RGB &c)
{
    auto widen = [](int v) { return v * 4 + v / 16; };
    return makecol32(widen(c.r), widen(c.g), widen(c.b));
}

TEST(DisplaySwitch, ANewModeOfAnotherDepthAtTheSameScaleShowsThePicture)
{
    // Full screen in true colour, then a window the server gives only 8 bits,
    // both at 3x: the rows are enlarged in the new screen's depth.
    draw_pattern(game.back_buffer, 9);
    PALETTE palette;
    fill_palette(palette, 4);
    show_palette(palette);
    StandInScreen deep(32, 0);
    ASSERT_TRUE(begin_presentation(3, 32, 24));
    present_frame();
    Picture eight(create_bitmap_ex(8, 1024, 768));
    clear_to_color(eight.get(), 0);
    screen = eight.get();
    ASSERT_TRUE(begin_presentation(3, 32, 24));
    present_frame();
    Picture expected(create_bitmap(1024, 768));
    clear_to_color(expected.get(), 0);
    stretch_blit(game.back_buffer, expected.get(), 0, 0, 320, 240, 32, 24, 960, 720);
    EXPECT_EQ(first_difference(eight.get(), expected.get()), "");
}

TEST(DisplaySwitch, ClearingBlackensThePictureAtOnce)
{
    // At 1x on the screen itself.
    draw_pattern(game.back_buffer, 6);
    present_frame();
    clear_presented_picture();
    EXPECT_EQ(count_colour(screen, 0, 0, 319, 239, 0), 320 * 240);

    // Enlarged on a true-colour stand-in: the picture's rectangle takes colour
    // 0 of the palette, the border around it stays.
    const int border = makecol32(1, 2, 3);
    StandInScreen stand_in(32, border);
    BITMAP *fake = stand_in.fake.get();
    ASSERT_TRUE(begin_presentation(3, 32, 24));
    PALETTE palette;
    fill_palette(palette, 8);
    show_palette(palette);
    present_frame();
    clear_presented_picture();
    const int black = shown_by_hand(palette[0]);
    EXPECT_EQ(count_colour(fake, 32, 24, 32 + 959, 24 + 719, black), 960 * 720);
    EXPECT_EQ(count_colour(fake, 0, 0, 1023, 767, border), 1024 * 768 - 960 * 720);
}

TEST(DisplaySwitch, ATrueColourScreenFollowsThePicturesAndPalettesAndKeepsItsBorder)
{
    // A 32-bit memory screen of a 1024x768 desktop stands in for the mode's;
    // its border colour must survive every picture, palette and clearing,
    // at the smallest enlargement too.
    for (const int k : {3, 2}) {
        const int left = (1024 - 320 * k) / 2;
        const int top = (768 - 240 * k) / 2;
        const int border = makecol32(1, 2, 3);
        StandInScreen stand_in(32, border);
        BITMAP *fake = stand_in.fake.get();
        ASSERT_TRUE(begin_presentation(k, left, top));

        std::mt19937 random(11);
        PALETTE palette;
        fill_palette(palette, 1);
        show_palette(palette);
        draw_pattern(game.back_buffer, 2);
        for (int frame = 0; frame < 24; ++frame) {
            if (frame == 12) {
                clear_bitmap(game.back_buffer);
                clear_presented_picture();
            } else {
                int x = static_cast<int>(random() % 320), y = static_cast<int>(random() % 240);
                rectfill(game.back_buffer, x, y, x + 20, y + 6, static_cast<int>(random() % 256));
            }
            present_frame();
            if (frame % 5 == 4) {
                // One entry (index 0 among them), the first of each 64 (one bit in
                // each word of the index sets), or many at once.
                if (frame == 19) {
                    fill_palette(palette, frame);
                } else if (frame == 14) {
                    for (int n : {0, 64, 128, 192}) {
                        palette[n].b = static_cast<unsigned char>((palette[n].b + 5) % 64);
                    }
                } else {
                    const int n = frame == 4 ? 0 : static_cast<int>(random() % 256);
                    palette[n].g = static_cast<unsigned char>((palette[n].g + 9) % 64);
                }
                show_palette(palette);
                // The library keeps the palette too, for whoever asks (a fade out).
                PALETTE installed;
                get_palette(installed);
                ASSERT_EQ(palette_difference(installed, palette), "") << k << "x, frame " << frame;
            }
            for (int y = 0; y < fake->h; ++y) {
                for (int x = 0; x < fake->w; ++x) {
                    const bool inside =
                        x >= left && x < left + 320 * k && y >= top && y < top + 240 * k;
                    const int wanted =
                        inside ? shown_by_hand(
                                     palette[game.back_buffer->line[(y - top) / k][(x - left) / k]])
                               : border;
                    if (getpixel(fake, x, y) != wanted) {
                        FAIL() << k << "x, frame " << frame << ": (" << x << ", " << y << ") is "
                               << std::hex << getpixel(fake, x, y) << ", not " << wanted;
                    }
                }
            }
        }
    }
}

} // namespace

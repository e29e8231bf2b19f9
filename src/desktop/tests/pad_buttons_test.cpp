// The [pad] section: the buttons of play read back, the pad's usual ones for
// anything damaged, out of range or given twice, and only the buttons that
// differ from the usual ones written, beside the player's other sections.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdio>
#include <string>

#include "desktop/pad_buttons.h"
#include "desktop/settings_file.h"
#include "tests/support/test_support.h"

namespace
{

// An older pad: Start the tenth button, Back the ninth.
constexpr PadButtonRoles OLDER{9, 8};
// Roles and buttons count from 0, the file's numbers from 1: these usual buttons, {0, 9, 8}, would
// read as fire = 1, pause = 10, quit = 9.
constexpr PadButtons USUAL = default_pad_buttons(OLDER);

TEST(PadButtons, TheButtonsReadBackOrAreTheUsualOnes)
{
    struct Case {
        const char *name;
        std::string text;
        PadButtons buttons;
    };
    // Buttons stand in the order fire, pause, quit. An action left out keeps its usual button, and
    // clashes are judged after that: fire = 10 is index 9, already the usual pause, so the whole
    // set falls back. NO_PAD_BUTTON may be shared. The last text gives its length because it
    // begins with a zero byte, which would otherwise end it.
    const Case cases[] = {
        {"no section", "[keys]\nfire = A\n", USUAL},
        {"the first button for the pause", "[pad]\nfire = 3\npause = 1\n", {2, 0, 8}},
        {"each action", "[pad]\nfire = 2\npause = 3\nquit = 4\n", {1, 2, 3}},
        {"the last of the library's buttons", "[pad]\nquit = 32\n", {0, 9, 31}},
        {"one past them", "[pad]\nquit = 33\n", USUAL},
        {"a button 0, which is none", "[pad]\nfire = 0\n", USUAL},
        {"no button at all", "[pad]\npause = none\n", {0, NO_PAD_BUTTON, 8}},
        {"none in another case", "[pad]\npause = None\n", {0, NO_PAD_BUTTON, 8}},
        {"an empty value", "[pad]\nfire =\n", USUAL},
        {"a word", "[pad]\nfire = A\n", USUAL},
        {"a sign", "[pad]\nfire = -2\n", USUAL},
        {"a number with more after it", "[pad]\nfire = 2x\n", USUAL},
        {"beyond int", "[pad]\nfire = 99999999999999999999\n", USUAL},
        {"another case of the section", "[Pad]\nfire = 5\n", {4, 9, 8}},
        {"one button for two actions: the usual ones", "[pad]\nfire = 10\n", USUAL},
        {"given twice by hand", "[pad]\nfire = 5\nquit = 5\n", USUAL},
        {"two actions without a button clash in nothing",
         "[pad]\npause = none\nquit = none\n",
         {0, NO_PAD_BUTTON, NO_PAD_BUTTON}},
        {"outside the section", "fire = 5\n[keys]\nfire = A\n", USUAL},
        {"bytes of no kind", std::string("\x00\xff[pad]\nfire\x80 = 2", 18), USUAL},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(read_pad_buttons(c.text, OLDER), c.buttons) << c.name;
    }
    EXPECT_EQ(read_pad_buttons("", USUAL_PAD_BUTTONS), default_pad_buttons(USUAL_PAD_BUTTONS));
    // Many rows above expect USUAL, which is itself computed, so its numbers are pinned here.
    EXPECT_EQ(USUAL, (PadButtons{0, 9, 8})) << "the first button fires, Start and Back";
}

TEST(PadButtons, OnlyTheButtonsThatDifferAreWrittenBesideThePlayersOtherSections)
{
    struct Case {
        const char *name;
        PadButtons buttons;
        std::string body;
    };
    // In the swap, index 8 is written as 9 and index 0 as 1, while pause still has its usual 9 and
    // gets no line.
    const Case cases[] = {
        {"the usual buttons", USUAL, ""},
        {"fire on the third", {2, 9, 8}, "fire = 3\n"},
        {"a swap", {8, 9, 0}, "fire = 9\nquit = 1\n"},
        {"every one", {1, 2, 31}, "fire = 2\npause = 3\nquit = 32\n"},
        {"no button", {0, NO_PAD_BUTTON, 8}, "pause = none\n"},
    };
    const std::string players = "# mine\n[keys]\nfire = A\n[display]\nmode = window\n";
    for (const Case &c : cases) {
        EXPECT_EQ(pad_section_body(c.buttons, OLDER), c.body) << c.name;
        // Each case starts from a file with an old fire = 7, so a line left over from the former
        // section would show up in the comparison.
        write_file(SETTINGS_FILE, players + "[pad]\nfire = 7\n");
        ASSERT_TRUE(write_pad_buttons(c.buttons, OLDER)) << c.name;
        // The section's header stays even when its body is empty, and the player's comment and
        // other sections come through unchanged.
        EXPECT_EQ(read_file(SETTINGS_FILE), players + "[pad]\n" + c.body) << c.name;
        // Buttons left out of the file come back only through the same roles they were compared
        // with when written.
        EXPECT_EQ(read_pad_buttons(settings_file_text(), OLDER), c.buttons) << c.name;
    }
    // A pad of no Start: its pause is none by default, and written only when given one.
    const PadButtonRoles no_start{NO_PAD_BUTTON, 6};
    EXPECT_EQ(pad_section_body(default_pad_buttons(no_start), no_start), "");
    EXPECT_EQ(pad_section_body(PadButtons{0, 3, 6}, no_start), "pause = 4\n");
    std::remove(SETTINGS_FILE);
}

TEST(PadButtons, ReadingTheButtonsLeavesTheLibrarysOwnConfigurationInPlace)
{
    // Sets the library's current configuration aside until the pop below, so the data put in here
    // doesn't reach other tests.
    push_config_state();
    const std::string own = "[sound]\nquality = 2\n";
    set_config_data(own.data(), static_cast<int>(own.size()));
    read_pad_buttons("[pad]\nfire = 3\n[sound]\nquality = 0\n", OLDER);
    // The text just read says quality = 0 and has a [pad] section: either would show here had it
    // replaced the library's current configuration.
    EXPECT_STREQ(get_config_string("sound", "quality", ""), "2");
    EXPECT_STREQ(get_config_string("pad", "fire", "none"), "none");
    pop_config_state();
}

} // namespace

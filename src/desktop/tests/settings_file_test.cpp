// The settings file written one section at a time: the section replaced or
// added, every other line the player wrote kept, and a file that cannot be
// read whole left alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <allegro.h>

#include <cstdio>
#include <string>

#include "desktop/display_options.h"
#include "desktop/settings_file.h"
#include "tests/support/test_support.h"

TEST(SettingsFile, ReplacingASectionKeepsEveryOtherLine)
{
    struct Case {
        const char *name;
        std::string text;
        std::string expected;
    };
    const std::string body = "mode = window\n";
    const Case cases[] = {
        {"empty file", "", "[display]\nmode = window\n"},
        {"only the section", "[display]\nmode = fullscreen\nscale = 2\n",
         "[display]\nmode = window\n"},
        {"the section between two others",
         "[keys]\nfire = A\n\n[display]\nscale = 3\n# mine\n[sound]\nx = 1\n",
         "[keys]\nfire = A\n\n[display]\nmode = window\n[sound]\nx = 1\n"},
        {"no such section yet", "[keys]\nfire = A ; my key\n",
         "[keys]\nfire = A ; my key\n[display]\nmode = window\n"},
        {"last line without a newline", "[keys]\nfire = A",
         "[keys]\nfire = A\n[display]\nmode = window\n"},
        {"lines before any section", "# my settings\nfoo = 1\n[display]\nmode = x\n",
         "# my settings\nfoo = 1\n[display]\nmode = window\n"},
        {"the section twice", "[display]\nscale = 2\n[keys]\nfire = A\n[display]\nscale = 3\n",
         "[display]\nmode = window\n[keys]\nfire = A\n"},
        {"a header with spaces about it", "  [display]  \nscale = 2\n[keys]\nleft = A\n",
         "[display]\nmode = window\n[keys]\nleft = A\n"},
        {"a similar name is another section", "[displays]\nscale = 2\n",
         "[displays]\nscale = 2\n[display]\nmode = window\n"},
        {"a name one letter off is another section", "[misplay]\nscale = 2\n[displaz]\n",
         "[misplay]\nscale = 2\n[displaz]\n[display]\nmode = window\n"},
        {"a blank line inside the section", "[display]\nmode = x\n\n \t\nscale = 2\n[keys]\n",
         "[display]\nmode = window\n[keys]\n"},
        {"a value with brackets is no header", "[display]\nmode = a]b\nscale = 2\n[keys]\n",
         "[display]\nmode = window\n[keys]\n"},
        // Headers as the library reads them: in any case, after any blanks,
        // the first word of the line.
        {"another case", "[Display]\nmode = fullscreen\n[keys]\nfire = A\n",
         "[display]\nmode = window\n[keys]\nfire = A\n"},
        {"capitals after a tab", "[keys]\nfire = A\n\t[DISPLAY]\nscale = 2\n",
         "[keys]\nfire = A\n[display]\nmode = window\n"},
        {"a comment after the header", "[display] # mine\nscale = 2\n[keys]\n",
         "[display]\nmode = window\n[keys]\n"},
        {"an equals sign after the header", "[display]=\nscale = 2\n",
         "[display]\nmode = window\n"},
        {"a word joined to the brackets is no header", "[keys]\n[display]x = 1\n",
         "[keys]\n[display]x = 1\n[display]\nmode = window\n"},
        {"a header with a blank inside is none", "[keys]\n[dis play]\n",
         "[keys]\n[dis play]\n[display]\nmode = window\n"},
        {"empty brackets end the section", "[display]\nscale = 2\n[]\nfoo = 1\n",
         "[display]\nmode = window\n[]\nfoo = 1\n"},
        {"the section twice in two cases",
         "[Display]\nscale = 2\n[keys]\nfire = A\n  [DISPLAY]\nscale = 3\n",
         "[display]\nmode = window\n[keys]\nfire = A\n"},
        // Line breaks as the library takes them; the player's own are kept.
        {"CR LF line breaks", "[keys]\r\nfire = A\r\n[Display]\r\nscale = 2\r\n[sound]\r\nx = 1",
         "[keys]\r\nfire = A\r\n[display]\nmode = window\n[sound]\r\nx = 1\n"},
        {"CR line breaks", "[keys]\rfire = A\r[display]\rscale = 2\r",
         "[keys]\rfire = A\r[display]\nmode = window\n"},
        {"LF CR line breaks", "[display]\n\rscale = 2\n\r[keys]\n\r",
         "[display]\nmode = window\n[keys]\n\r"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(replace_settings_section(c.text, "display", body), c.expected) << c.name;
    }
    // The player's keys are found the same way.
    EXPECT_EQ(replace_settings_section("  [Keys]\nfire = A\n[display]\n[KEYS]\nleft = B\n", "keys",
                                       "fire = C\n"),
              "[keys]\nfire = C\n[display]\n");
}

TEST(SettingsFile, TheLibraryReadsTheSectionWritten)
{
    // Whatever the player wrote, the values the library reads after the
    // section is replaced are the new ones, and the other sections read as before.
    const char *texts[] = {
        "",
        "[Display]\nmode = fullscreen\nscale = 2\n[keys]\nfire = A\n",
        "[keys]\nfire = A\n   [DISPLAY] ; old\nmode = fullscreen\n",
        "[display]\nscale = 2\n[keys]\nfire = A\n[display]\nmode = fullscreen\nscale = 5\n",
        "[display]\nmode = fullscreen\n[]\nscale = 6\n[keys]\nfire = A\n",
        "[keys]\r\nfire = A\r\n[display]\r\nmode = fullscreen\r\nscale = 2\r\n",
        "[keys]\rfire = A\r[display]\rmode = fullscreen\rscale = 2",
        "[keys]\n[display]x = 1\nfire = A\n[display]=\nmode = fullscreen\nscale = 4\n",
        "[keys]\nfire = A\n\v[display]#\nscale = 7\n[Keys]\nleft = B\n",
    };
    for (const char *text : texts) {
        begin_settings_reading(text);
        const std::string fire = get_config_string("keys", "fire", "none");
        const std::string left = get_config_string("keys", "left", "none");
        end_settings_reading();
        const std::string written =
            replace_settings_section(text, "display", "mode = window\nscale = 3\n");
        begin_settings_reading(written);
        EXPECT_STREQ(get_config_string("display", "mode", ""), "window") << text;
        EXPECT_EQ(get_config_int("display", "scale", 0), 3) << text;
        EXPECT_EQ(get_config_string("keys", "fire", "none"), fire) << text;
        EXPECT_EQ(get_config_string("keys", "left", "none"), left) << text;
        end_settings_reading();
    }
}

TEST(SettingsFile, TheDisplayChoiceIsWrittenBesideThePlayersKeys)
{
    const std::string keys = "[keys]\n; mine\nfire = LCONTROL SPACE\n";
    write_file(SETTINGS_FILE, keys);
    ASSERT_TRUE(write_display_settings(DisplayChoice{true, 2}));
    EXPECT_EQ(read_file(SETTINGS_FILE), keys + "[display]\nmode = window\nscale = 2\n");
    ASSERT_TRUE(write_display_settings(DisplayChoice{false, 0}));
    EXPECT_EQ(read_file(SETTINGS_FILE), keys + "[display]\nmode = fullscreen\n");
    std::remove(SETTINGS_FILE);
    // No file yet: one is made with the section.
    ASSERT_TRUE(write_display_settings(DisplayChoice{true, 0}));
    EXPECT_EQ(read_file(SETTINGS_FILE), "[display]\nmode = window\n");
    std::remove(SETTINGS_FILE);
}

TEST(SettingsFile, AFileThatCannotBeReadWholeIsLeftAlone)
{
    // The largest file read is 4 KB, a byte more is none.
    const std::string keys = "[keys]\nfire = A\n";
    std::string text;
    write_file(SETTINGS_FILE, keys + std::string(4096 - keys.size(), '#'));
    EXPECT_TRUE(read_settings_text(text));
    EXPECT_EQ(text.size(), 4096u);
    write_file(SETTINGS_FILE, keys + std::string(4097 - keys.size(), '#'));
    EXPECT_FALSE(read_settings_text(text));

    // Far larger than a settings file: whatever it is, it is the player's.
    const std::string large = "[keys]\nfire = A\n" + std::string(5000, '#');
    write_file(SETTINGS_FILE, large);
    text = "stale";
    EXPECT_FALSE(read_settings_text(text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(write_display_settings(DisplayChoice{true, 2}));
    EXPECT_EQ(read_file(SETTINGS_FILE), large);
    std::remove(SETTINGS_FILE);

    // A folder of that name cannot be read as a file.
    ASSERT_EQ(mkdir(SETTINGS_FILE, 0755), 0);
    text = "stale";
    EXPECT_FALSE(read_settings_text(text));
    EXPECT_EQ(text, "");
    rmdir(SETTINGS_FILE);

    text = "stale";
    EXPECT_TRUE(read_settings_text(text)) << "a missing file reads as empty";
    EXPECT_EQ(text, "");
}

TEST(SettingsFile, ReadingItLeavesTheLibrarysOwnConfigurationInPlace)
{
    // The library reads its sound and joystick set-up from its configuration
    // after the settings are read: that must still be its own.
    push_config_state();
    const std::string own = "[sound]\nquality = 2\n";
    set_config_data(own.data(), static_cast<int>(own.size()));
    begin_settings_reading("[keys]\nfire = A\n[sound]\nquality = 0\n");
    EXPECT_STREQ(get_config_string("keys", "fire", ""), "A");
    end_settings_reading();
    EXPECT_STREQ(get_config_string("sound", "quality", ""), "2");
    EXPECT_STREQ(get_config_string("keys", "fire", "none"), "none");
    pop_config_state();
}

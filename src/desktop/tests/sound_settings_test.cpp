// The [sound] section: the volume read back with the default for anything
// damaged or out of range, written beside the player's other sections, and
// the --no-sound option.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "desktop/display_options.h"
#include "desktop/sound_settings.h"
#include "tests/support/test_support.h"

namespace
{

// Each case goes through the real file: its bytes are written to SETTINGS_FILE, read back by
// settings_file_text and parsed by read_sound_volume.
TEST(SoundSettings, TheVolumeReadsBackOrIsTheDefault)
{
    struct Case {
        const char *name;
        std::string bytes;
        int volume;
    };
    // The two sign cases catch a digit test that is one character too wide, which the range check
    // alone would miss. With '/' taken as -1, "1/" gives 1 * 10 - 1 = 9, and with ':' taken as 10,
    // "0:" gives 0 * 10 + 10 = 10, both valid volumes. The last case passes its length, 21,
    // because the leading zero byte would otherwise end the string at once.
    const Case cases[] = {
        {"off", "[sound]\nvolume = 0\n", 0},
        {"one", "[sound]\nvolume = 1\n", 1},
        {"the loudest", "[sound]\nvolume = 10\n", 10},
        {"a leading zero", "[sound]\nvolume = 07\n", 7},
        {"another case of the section", "[Sound]\nvolume = 4\n", 4},
        {"no line end at the end", "[display]\nmode = window\n[sound]\nvolume = 3", 3},
        {"empty file", "", SOUND_VOLUME_DEFAULT},
        {"no such entry", "[sound]\nloud = 3\n", SOUND_VOLUME_DEFAULT},
        {"an empty value", "[sound]\nvolume =\n", SOUND_VOLUME_DEFAULT},
        {"one too many", "[sound]\nvolume = 11\n", SOUND_VOLUME_DEFAULT},
        {"negative", "[sound]\nvolume = -1\n", SOUND_VOLUME_DEFAULT},
        {"a word", "[sound]\nvolume = off\n", SOUND_VOLUME_DEFAULT},
        {"a number with more after it", "[sound]\nvolume = 5x\n", SOUND_VOLUME_DEFAULT},
        {"a sign just below the digits", "[sound]\nvolume = 1/\n", SOUND_VOLUME_DEFAULT},
        {"a sign just above them", "[sound]\nvolume = 0:\n", SOUND_VOLUME_DEFAULT},
        {"beyond int", "[sound]\nvolume = 99999999999999999999\n", SOUND_VOLUME_DEFAULT},
        {"outside the section", "volume = 2\n[keys]\nfire = A\n", SOUND_VOLUME_DEFAULT},
        {"bytes of no kind", std::string("\x00\xff[sound]\nvolume\x80 = 2", 21),
         SOUND_VOLUME_DEFAULT},
    };
    for (const Case &c : cases) {
        write_file(SETTINGS_FILE, c.bytes);
        EXPECT_EQ(read_sound_volume(settings_file_text()), c.volume) << c.name;
    }
    // Removed before the last check, which needs the file to be absent, and so that no settings
    // are left for other tests.
    std::remove(SETTINGS_FILE);
    EXPECT_EQ(read_sound_volume(settings_file_text()), SOUND_VOLUME_DEFAULT) << "missing file";
}

TEST(SoundSettings, EachVolumeIsWrittenBesideThePlayersOtherSections)
{
    const std::string players = "# mine\n[keys]\nfire = A\n[display]\nmode = window\n";
    // The section starts out last in the file, so replacing it in place leaves the players' text
    // followed by the new section.
    write_file(SETTINGS_FILE, players + "[sound]\nvolume = 9\n");
    for (int volume = SOUND_VOLUME_OFF; volume <= SOUND_VOLUME_LOUDEST; ++volume) {
        ASSERT_TRUE(write_sound_volume(volume)) << volume;
        EXPECT_EQ(read_sound_volume(settings_file_text()), volume);
        // Comparing the whole file shows that repeated writes replace the one section instead of
        // adding another, and that the comment and other sections stay byte for byte.
        EXPECT_EQ(read_file(SETTINGS_FILE),
                  players + "[sound]\nvolume = " + std::to_string(volume) + "\n");
    }
    std::remove(SETTINGS_FILE);
}

TEST(SoundSettings, NoSoundIsAnOptionOfItsOwn)
{
    struct Case {
        std::vector<const char *> arguments;
        bool accepted;
        bool no_sound;
        bool windowed;
    };
    const Case cases[] = {
        {{}, true, false, false},
        {{"--no-sound"}, true, true, false},
        {{"--window", "--no-sound"}, true, true, true},
        {{"--no-sound", "--no-sound"}, true, true, false},
        {{"--nosound"}, false, false, false},
        {{"--sound"}, false, false, false},
    };
    for (const Case &c : cases) {
        // The first argument is the program's name, so the case with no arguments still passes an
        // argc of 1.
        std::vector<const char *> argv{"quasmoor"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        // Fresh for each case, so a flag set by one command line cannot show up in the next.
        DisplayOptions options;
        std::string error;
        ASSERT_EQ(parse_display_options(static_cast<int>(argv.size()), argv.data(), options, error),
                  c.accepted)
            << c.arguments.size();
        // For a refused command line only the refusal is checked, not what the options hold.
        if (c.accepted) {
            EXPECT_EQ(options.no_sound, c.no_sound) << c.arguments.size();
            EXPECT_EQ(options.windowed, c.windowed) << c.arguments.size();
        }
    }
    EXPECT_NE(std::string(DISPLAY_USAGE).find("[--no-sound]"), std::string::npos);
    EXPECT_NE(std::string(DISPLAY_HELP).find("--no-sound"), std::string::npos);
}

} // namespace

// The display options and the settings file: what the command line accepts
// and refuses, the scales that fit each desktop, and the settings file read
// back, damaged, out of range and written over.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/display_options.h"
#include "desktop/settings_file.h"
#include "tests/support/test_support.h"

namespace
{

// One command line without the program's name, and what it should give. The four option fields are
// compared only when `accepted` is true, so a refused row's values there count for nothing.
struct OptionsCase {
    std::vector<const char *> arguments;
    bool accepted;
    bool mode_given;
    bool windowed;
    int scale;
    bool help;
};

TEST(DisplayOptions, CommandLinesAcceptedAndRefused)
{
    // Of two mode options the later one wins: "--window --fullscreen" ends as full screen, the
    // reverse as a window. A scale is 1 to 99, and "07" reads as 7. Scale 0 in an accepted row
    // means that none was given.
    const OptionsCase cases[] = {
        {{}, true, false, false, 0, false},
        {{"--window"}, true, true, true, 0, false},
        {{"--fullscreen"}, true, true, false, 0, false},
        {{"--window", "--fullscreen"}, true, true, false, 0, false},
        {{"--fullscreen", "--window", "--scale", "3"}, true, true, true, 3, false},
        {{"--scale", "1"}, true, false, false, 1, false},
        {{"--scale", "99"}, true, false, false, 99, false},
        {{"--scale", "10"}, true, false, false, 10, false},
        {{"--scale", "07"}, true, false, false, 7, false},
        {{"--help"}, true, false, false, 0, true},
        {{"--scale"}, false, false, false, 0, false},
        {{"--scale", "0"}, false, false, false, 0, false},
        {{"--scale", "100"}, false, false, false, 0, false},
        {{"--scale", "-2"}, false, false, false, 0, false},
        {{"--scale", "2x"}, false, false, false, 0, false},
        {{"--scale", ""}, false, false, false, 0, false},
        {{"--windowed"}, false, false, false, 0, false},
        {{"-w"}, false, false, false, 0, false},
        {{"window"}, false, false, false, 0, false},
    };
    for (const OptionsCase &c : cases) {
        // The parser gets a program name first, as from main, but no closing null pointer, so it
        // must go by the count.
        std::vector<const char *> argv{"quasmoor"};
        std::string line;
        for (const char *argument : c.arguments) {
            argv.push_back(argument);
            line += std::string(" ") + argument;
        }
        DisplayOptions options;
        std::string error;
        bool accepted =
            parse_display_options(static_cast<int>(argv.size()), argv.data(), options, error);
        ASSERT_EQ(accepted, c.accepted) << "quasmoor" << line;
        // An error text must come with each refusal and with nothing else.
        EXPECT_EQ(error.empty(), c.accepted) << "quasmoor" << line << ": " << error;
        if (!accepted) {
            continue;
        }
        EXPECT_EQ(options.mode_given, c.mode_given) << "quasmoor" << line;
        EXPECT_EQ(options.windowed, c.windowed) << "quasmoor" << line;
        EXPECT_EQ(options.scale, c.scale) << "quasmoor" << line;
        EXPECT_EQ(options.help, c.help) << "quasmoor" << line;
    }
}

// The picture is 320x240 at 1x. Full screen takes the largest whole scale that fits both sides, a
// window the largest that fits nine tenths of them. On 1280x1024, 1024 / 240 gives 4 for full
// screen, while a window has 1152 / 320 = 3.6, so 3. A desktop too small even for 1x, such as
// 200x150, still gets 1.
TEST(DisplayOptions, ScalesThatFitADesktop)
{
    struct Fit {
        int w, h, full_screen, window;
    };
    const Fit fits[] = {
        {1920, 1080, 4, 4},
        {1280, 1024, 4, 3},
        {1024, 768, 3, 2},
        {320, 240, 1, 1},
        {640, 480, 2, 1},
        {3840, 2160, 9, 8},
        {200, 150, 1, 1},
        {1600, 1200, 5, 4},
        // Nine tenths of 712x534 is 640.8x480.6: 2x (640x480) fits, and no more
        // on 711x534 or 712x533.
        {712, 534, 2, 2},
        {711, 534, 2, 1},
        {712, 533, 2, 1},
        // A window of exactly nine tenths fits: 9x is 2880x2160 on 3200x2400.
        {3200, 2400, 10, 9},
        {3300, 2400, 10, 9},
        {3200, 2500, 10, 9},
    };
    for (const Fit &f : fits) {
        EXPECT_EQ(full_screen_scale_fitting(f.w, f.h), f.full_screen) << f.w << "x" << f.h;
        EXPECT_EQ(window_scale_fitting(f.w, f.h), f.window) << f.w << "x" << f.h;
    }
}

// The bytes are a std::string so that a row may hold zero bytes; such a row must give its length,
// or the text would end at the first zero.
struct SettingsCase {
    const char *name;
    std::string bytes;
    bool windowed;
    int scale;
};

TEST(DisplayOptions, SettingsFileReadWithDefaultsForAnythingWrong)
{
    // A faulty entry costs only itself: with "mode = sideways" the scale of 2 is still taken.
    // Scale 0 in the result stands for no usable scale. The last row holds a valid section at its
    // start, yet gives the defaults because the file as a whole is too long.
    const SettingsCase cases[] = {
        {"a window at 3x", "[display]\nmode = window\nscale = 3\n", true, 3},
        {"full screen, no scale", "[display]\nmode = fullscreen\n", false, 0},
        {"no line end at the end", "[display]\nmode = window", true, 0},
        {"empty", "", false, 0},
        {"bytes of no kind", std::string("\x00\xff\x01[\n=\x80", 7), false, 0},
        {"unknown mode", "[display]\nmode = sideways\nscale = 2\n", false, 2},
        {"scale zero", "[display]\nmode = window\nscale = 0\n", true, 0},
        {"scale with a zero digit", "[display]\nmode = window\nscale = 20\n", true, 20},
        {"scale negative", "[display]\nscale = -3\n", false, 0},
        {"scale too large", "[display]\nscale = 100\n", false, 0},
        {"scale beyond int", "[display]\nscale = 99999999999999999999\n", false, 0},
        {"scale not a number", "[display]\nscale = 3x\n", false, 0},
        {"values outside the section", "mode = window\nscale = 2\n", false, 0},
        {"far longer than a settings file",
         "[display]\nmode = window\nscale = 2\n" + std::string(5000, '#'), false, 0},
    };
    for (const SettingsCase &c : cases) {
        write_file(SETTINGS_FILE, c.bytes);
        DisplayChoice choice = read_display_settings(settings_file_text());
        EXPECT_EQ(choice.windowed, c.windowed) << c.name;
        EXPECT_EQ(choice.scale, c.scale) << c.name;
    }
    // With the file gone, the reader must give the same defaults as for an empty one.
    std::remove(SETTINGS_FILE);
    DisplayChoice missing = read_display_settings(settings_file_text());
    EXPECT_FALSE(missing.windowed) << "missing file";
    EXPECT_EQ(missing.scale, 0) << "missing file";
}

TEST(DisplayOptions, ReadingTheFileLeavesTheLibrarysOwnConfigurationInPlace)
{
    // The library's state is saved here and put back at the end, so the configuration set up below
    // does not reach other tests. The checks between are EXPECTs, which go on after a failure, so
    // the pop is reached.
    push_config_state();
    const std::string own = "[display]\nmode = own\n[sound]\nquality = 2\n";
    set_config_data(own.data(), static_cast<int>(own.size()));
    write_file(SETTINGS_FILE, "[display]\nmode = window\nscale = 2\n[sound]\nquality = 0\n");
    const DisplayChoice choice = read_display_settings(settings_file_text());
    EXPECT_TRUE(choice.windowed);
    EXPECT_STREQ(get_config_string("sound", "quality", ""), "2");
    EXPECT_STREQ(get_config_string("display", "mode", ""), "own");
    // The library's own text has no scale entry, so any answer but the fallback would have leaked
    // from the settings file.
    EXPECT_STREQ(get_config_string("display", "scale", "none"), "none");
    std::remove(SETTINGS_FILE);
    pop_config_state();
}

TEST(DisplayOptions, OptionsOverrideTheFileAndAreWrittenBack)
{
    // What the file remembered, what the command line says, and the choice that should come of the
    // two.
    struct Round {
        const char *name;
        DisplayChoice remembered;
        DisplayOptions options;
        bool windowed;
        int scale;
    };
    // The options' fields are mode given, windowed, scale and help. The windowed field counts only
    // when a mode was given: in the "--scale 5" row it is false, yet the remembered window stays.
    // In the same way a scale of 0 leaves the remembered 2 alone.
    const Round rounds[] = {
        {"nothing given", {true, 2}, {}, true, 2},
        {"--fullscreen", {true, 2}, {true, false, 0, false}, false, 2},
        {"--window", {false, 0}, {true, true, 0, false}, true, 0},
        {"--scale 5", {true, 2}, {false, false, 5, false}, true, 5},
    };
    for (const Round &r : rounds) {
        DisplayChoice choice = apply_display_options(r.remembered, r.options);
        EXPECT_EQ(choice.windowed, r.windowed) << r.name;
        EXPECT_EQ(choice.scale, r.scale) << r.name;
        // Each round writes over the file the round before it left. A failed write ends the test,
        // since reading back would then only show older values.
        ASSERT_TRUE(write_display_settings(choice)) << r.name;
        DisplayChoice read = read_display_settings(settings_file_text());
        EXPECT_EQ(read.windowed, r.windowed) << r.name << ", read back";
        EXPECT_EQ(read.scale, r.scale) << r.name << ", read back";
        EXPECT_TRUE(temporaries_of(SETTINGS_FILE, SETTINGS_TEMP_SUFFIX).empty()) << r.name;
    }
}

TEST(DisplayOptions, TheSettingsFileKeptElsewhereStaysALinkWithItsBits)
{
    // symlink fails when its name is already taken, so a file left in place must go first.
    std::remove(SETTINGS_FILE);
    ASSERT_EQ(mkdir("shared-settings", 0755), 0);
    write_file("shared-settings/quasmoor.cfg", "[display]\nmode = window\n");
    // The bits are set by chmod because those given when a file is made pass through the process's
    // umask.
    ASSERT_EQ(chmod("shared-settings/quasmoor.cfg", 0640), 0);
    ASSERT_EQ(symlink("shared-settings/quasmoor.cfg", SETTINGS_FILE), 0);
    ASSERT_TRUE(write_display_settings(DisplayChoice{false, 3}));
    struct stat link_status;
    // lstat looks at the link itself, where stat below follows it to the file.
    ASSERT_EQ(lstat(SETTINGS_FILE, &link_status), 0);
    EXPECT_TRUE(S_ISLNK(link_status.st_mode)) << "the link is replaced by a plain file";
    struct stat status;
    ASSERT_EQ(stat("shared-settings/quasmoor.cfg", &status), 0);
    // The mask drops the file type and keeps the permission bits. The new text arrives in a new
    // file, so 0640 survives only if the writer carries it over.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    DisplayChoice read = read_display_settings(settings_file_text());
    EXPECT_FALSE(read.windowed);
    EXPECT_EQ(read.scale, 3);
    // Removing the link leaves its target, which goes next; rmdir takes only an empty folder.
    std::remove(SETTINGS_FILE);
    std::remove("shared-settings/quasmoor.cfg");
    rmdir("shared-settings");
}

TEST(DisplayOptions, AFailedWriteKeepsTheOldFile)
{
    const std::string old = "[display]\nmode = window\nscale = 2\n";
    write_file(SETTINGS_FILE, old);
    // No file can be opened: the temporary cannot be made.
    {
        // The braces end this object's life before the file is opened again for the comparison
        // below.
        OpenFileLimit none(0);
        EXPECT_FALSE(write_display_settings(DisplayChoice{false, 4}));
    }
    EXPECT_EQ(read_file(SETTINGS_FILE), old);
    // A disk that takes no more bytes: the temporary's cannot be written out.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit tiny = before;
    // Only the soft limit is lowered. The hard one stays, so an ordinary process may raise the
    // soft one again afterwards.
    tiny.rlim_cur = 4;
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with an error that the writer can report.
    void (*was)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    // The result is kept and checked only after the limit is lifted, because a failure message
    // sent to a file would run into the four bytes too.
    const bool written = write_display_settings(DisplayChoice{false, 4});
    // The limit goes back before the signal's handling, so no write can meet the small limit while
    // the signal would end the process.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, was);
    EXPECT_FALSE(written);
    EXPECT_EQ(read_file(SETTINGS_FILE), old);
    EXPECT_TRUE(temporaries_of(SETTINGS_FILE, SETTINGS_TEMP_SUFFIX).empty())
        << "the half-written temporary is removed";
    std::remove(SETTINGS_FILE);
}

} // namespace

// The player's files kept where and as the player keeps them: "hiscores.lst",
// "game.sav" and "dump.scr" as symbolic links into other folders, and their
// permission bits, after a score, a save and a continued game; and links that
// lead nowhere writable, which lose nothing.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/game_state.h"
#include "app/main_loop.h"
#include "app/saved_game.h"
#include "app/saved_game_check.h"
#include "file_guards/picture_check.h"
#include "screens/high_scores.h"
#include "screens/tests/high_score_fixture.h"
#include "screens/title_menu.h"
#include "tests/support/test_support.h"

namespace
{

namespace fs = std::filesystem;

using LinkedFiles = HighScoreFixture;

// How the player arranged a file before the game writes it.
enum class Layout {
    link,          // a link to a file in another folder
    chain,         // a relative link to a relative link to that file
    plain,         // a plain file here, with bits of its own
    link_to_new,   // a link to a file not yet made, in a folder that exists
    dangling,      // a link into a folder that does not exist
    locked_folder, // a link to a file in a folder that cannot be written
    loop,          // a link to itself
};

enum class Action { score, save, continue_game };

// Where each layout keeps the real file, and the bits the player gave it.
constexpr mode_t PLAYER_MODE = 0640;
constexpr const char *OLD_TEXT = "kept\n1\n";

std::string target_of(Layout layout, const std::string &name)
{
    switch (layout) {
    case Layout::plain:
    case Layout::loop:
        return name;
    case Layout::dangling:
        return "nowhere/" + name;
    case Layout::locked_folder:
        return "locked/" + name;
    default:
        return "shared/" + name;
    }
}

// The text each link holds, which must not change.
std::string link_text(Layout layout, const std::string &name)
{
    switch (layout) {
    case Layout::chain:
        return "links/" + name;
    case Layout::loop:
        return name;
    default:
        return fs::absolute(target_of(layout, name)).string();
    }
}

bool has_old_target(Layout layout)
{
    return layout != Layout::link_to_new && layout != Layout::dangling && layout != Layout::loop;
}

bool write_succeeds(Layout layout)
{
    return layout != Layout::dangling && layout != Layout::locked_folder && layout != Layout::loop;
}

// Root writes in any folder whatever its bits, so as root the folder is made
// immutable instead. False when neither can be done here.
bool set_folder_locked(const char *folder, bool locked)
{
    if (geteuid() != 0) {
        return chmod(folder, locked ? 0555 : 0755) == 0;
    }
    int descriptor = open(folder, O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) {
        return false;
    }
    int flags = 0;
    bool done = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    flags = locked ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    close(descriptor);
    return done;
}

void clear_folders()
{
    set_folder_locked("locked", false);
    for (const char *name : {"game.sav", "dump.scr", HIGH_SCORE_FILE}) {
        std::remove(name);
    }
    for (const char *folder : {"shared", "links", "locked", "nowhere"}) {
        fs::remove_all(folder);
    }
}

// Lays out one file (the locked folder is locked once all are laid out).
void lay_out(Layout layout, const std::string &name)
{
    fs::create_directories("shared");
    fs::create_directories("links");
    fs::create_directories("locked");
    const std::string target = target_of(layout, name);
    if (has_old_target(layout)) {
        write_file(target, OLD_TEXT);
        chmod(target.c_str(), layout == Layout::plain ? 0600 : PLAYER_MODE);
    }
    if (layout == Layout::chain) {
        fs::create_symlink("../shared/" + name, "links/" + name);
    }
    if (layout != Layout::plain) {
        fs::create_symlink(link_text(layout, name), name);
    }
}

// Whether the file, link and bits are as the row expects; names what is not.
void expect_kept(Layout layout, const std::string &name, const char *row)
{
    SCOPED_TRACE(std::string(row) + ", " + name);
    struct stat status;
    ASSERT_EQ(lstat(name.c_str(), &status), 0) << "the name is gone";
    if (layout != Layout::plain) {
        ASSERT_TRUE(S_ISLNK(status.st_mode)) << "the link was replaced by a plain file";
        EXPECT_EQ(fs::read_symlink(name).string(), link_text(layout, name)) << "the link changed";
    }
    if (layout == Layout::chain) {
        EXPECT_TRUE(fs::is_symlink("links/" + name)) << "the second link was replaced";
    }
    const std::string target = target_of(layout, name);
    for (const char *suffix : {".tmp", ".new"}) {
        EXPECT_TRUE(temporaries_of(target, suffix).empty())
            << "a temporary was left beside the file";
        EXPECT_TRUE(temporaries_of(name, suffix).empty())
            << "a temporary was left in the run folder";
    }
    if (!write_succeeds(layout)) {
        if (has_old_target(layout)) {
            EXPECT_EQ(read_file(target), OLD_TEXT) << "the file behind the link changed";
        }
        EXPECT_FALSE(fs::exists("nowhere")) << "a missing folder was made";
        return;
    }
    ASSERT_EQ(stat(target.c_str(), &status), 0) << "the file behind the link is missing";
    EXPECT_TRUE(S_ISREG(status.st_mode));
    mode_t expected = layout == Layout::plain ? 0600 : PLAYER_MODE;
    if (layout == Layout::link_to_new) {
        expected = 0644; // made new: the bits the umask leaves
    }
    EXPECT_EQ(status.st_mode & 07777, expected) << "permission bits";
    EXPECT_NE(read_file(target), OLD_TEXT) << "the file was not written";
}

// A game in progress with a score of its own, as the saved game holds it.
void set_up_game(int32_t score)
{
    reset_play_state();
    game.level = 2;
    game.lives = 1;
    game.score = score;
    game.columns = 4;
    game.rows = 3;
    game.march_period = 400;
    game.fire_odds = 35;
    game.march_direction = 1;
    game.player_x = 101;
    game.player_y = 215;
    for (int n = 1; n <= game.columns * game.rows; ++n) {
        Enemy &enemy = game.enemies[n];
        enemy.x = 5 + 31 * ((n - 1) % game.columns);
        enemy.y = 26 + 27 * ((n - 1) / game.columns);
        enemy.sprite_base = 18;
        enemy.alive = FLAG_TRUE;
    }
    rectfill(game.back_buffer, 40, 190, 90, 200, 77);
}

// A finished game worth row 1: the name typed, the table shown and left.
void score(const std::string &typed)
{
    game.score = 20000;
    clear_key_script();
    type_key_now(KEY_X, 'x'); // left over from the story page
    for (char c : typed) {
        press_key(KEY_A + (c - 'a'), c);
    }
    press_key(KEY_ENTER, 13);
    press_key_after_polls(KEY_SPACE, ' ', 1);
    enter_high_score();
    clear_key_script();
}

// "Continue Game" chosen in the title menu; true when it resumed.
bool continue_from_menu()
{
    reset_play_state();
    reset_for_title_menu();
    clear_key_script();
    type_key_now(KEY_ENTER, 13); // the key that ended the screen before
    press_key(KEY_DOWN);
    press_key(KEY_ENTER, 13);
    show_title_menu();
    clear_key_script();
    return game.resume_pending == FLAG_TRUE;
}

TEST_F(LinkedFiles, WritesGoThroughLinksAndKeepTheBitsOrLoseNothing)
{
    umask(022);
    struct Case {
        const char *name;
        Action action;
        Layout layout;
    };
    const std::vector<Case> cases = {
        {"a score through a link", Action::score, Layout::link},
        {"a score through a chain of relative links", Action::score, Layout::chain},
        {"a score in a plain file of the player's bits", Action::score, Layout::plain},
        {"a score through a link to a file not yet made", Action::score, Layout::link_to_new},
        {"a score to a folder that cannot be written", Action::score, Layout::locked_folder},
        {"a save through links", Action::save, Layout::link},
        {"a save through chains of relative links", Action::save, Layout::chain},
        {"a save in plain files of the player's bits", Action::save, Layout::plain},
        {"a save through links to files not yet made", Action::save, Layout::link_to_new},
        {"a save through dangling links", Action::save, Layout::dangling},
        {"a save to a folder that cannot be written", Action::save, Layout::locked_folder},
        {"a save through links that loop", Action::save, Layout::loop},
        {"a save through links, then continued", Action::continue_game, Layout::link},
        {"a save through chains, then continued", Action::continue_game, Layout::chain},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clear_folders();
        std::vector<std::string> names = {HIGH_SCORE_FILE};
        if (c.action != Action::score) {
            names = {"game.sav", "dump.scr"};
        }
        for (const std::string &name : names) {
            lay_out(c.layout, name);
        }
        if (c.layout == Layout::locked_folder && !set_folder_locked("locked", true)) {
            std::cout << "note: " << c.name << ": no unwritable folder can be made here\n";
            continue;
        }
        if (c.action == Action::score) {
            score("linked");
            if (write_succeeds(c.layout)) {
                EXPECT_EQ(read_file(HIGH_SCORE_FILE).rfind("linked\n20000\n", 0), 0u)
                    << "the new row is not at the top of the table read through the link";
            }
        } else {
            set_up_game(4321);
            save_game();
            if (write_succeeds(c.layout)) {
                const std::string save = read_file("game.sav");
                EXPECT_TRUE(saved_game_bytes_valid(reinterpret_cast<const uint8_t *>(save.data()),
                                                   save.size()))
                    << "the saved game read through its link";
                BITMAP *picture =
                    load_checked_picture("dump.scr", 320, 240, EIGHT_BIT_PICTURE, nullptr);
                EXPECT_NE(picture, nullptr) << "the picture read through its link";
                if (picture != nullptr) {
                    destroy_bitmap(picture);
                }
            }
        }
        if (c.action == Action::continue_game) {
            ASSERT_TRUE(continue_from_menu()) << "the game saved through links was not offered";
            EXPECT_EQ(game.score, 4321) << "the continued game is not the saved one";
            EXPECT_EQ(getpixel(game.back_buffer, 60, 195), 77) << "the saved picture";
        }
        for (const std::string &name : names) {
            expect_kept(c.layout, name, c.name);
        }
    }
    clear_folders();
}

} // namespace

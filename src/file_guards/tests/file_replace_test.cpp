// Replacing a file through its links, on real files: which file a chain of
// links leads to, where the temporary goes, the bits the new file takes, and
// the chains that must fail. The game's own writers are tested through links
// in src/screens/tests/linked_files_test.cpp.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "file_guards/file_replace.h"
#include "tests/support/test_support.h"

namespace
{

namespace fs = std::filesystem;

struct Link {
    std::string name;
    std::string text;
};

struct Case {
    const char *name;
    std::vector<Link> links; // made in this order; "kept" is a link to follow
    std::string target;      // "" when the replacement must fail
};

// A chain of `hops` links ending at the file "far/file".
std::vector<Link> chain_of(int hops)
{
    std::vector<Link> links;
    for (int i = 1; i <= hops; ++i) {
        const std::string next = i == hops ? "far/file" : "hop" + std::to_string(i + 1);
        links.push_back({i == 1 ? "kept" : "hop" + std::to_string(i), next});
    }
    return links;
}

TEST(FileReplace, FollowsLinksToTheFileAndKeepsItsBits)
{
    umask(022);
    const std::string here = fs::current_path().string();
    const std::vector<Case> cases = {
        {"a plain file", {}, "kept"},
        {"an absolute link", {{"kept", here + "/far/file"}}, here + "/far/file"},
        {"a relative link read from its own folder",
         {{"kept", "near/link"}, {"near/link", "../far/file"}},
         "near/../far/file"},
        {"relative links through folders two deep",
         {{"kept", "near/in/link"},
          {"near/in/link", "../out/link"},
          {"near/out/link", "../../far/file"}},
         "near/in/../out/../../far/file"},
        {"a relative link beside an absolute one",
         {{"kept", here + "/near/link"}, {"near/link", "../far/file"}},
         here + "/near/../far/file"},
        {"an absolute link reached through a folder",
         {{"kept", "near/link"}, {"near/link", here + "/far/file"}},
         here + "/far/file"},
        {"a link to a file not yet made", {{"kept", "far/new"}}, "far/new"},
        {"a link one letter long", {{"kept", "n"}}, "n"},
        {"a link into a missing folder names the file there", {{"kept", "gone/file"}}, "gone/file"},
        {"40 links are followed", chain_of(40), "far/file"},
        {"41 links are too many", chain_of(41), ""},
        {"a loop fails", {{"kept", "hop2"}, {"hop2", "kept"}}, ""},
        {"a link through a plain file fails", {{"kept", "far/file/inside"}}, ""},
        {"a link to a device is not written over", {{"kept", "/dev/null"}}, ""},
        {"a link to a folder is not written over", {{"kept", "far"}}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *folder : {"far", "near", "gone"}) {
            fs::remove_all(folder);
        }
        std::remove("kept");
        std::remove("stale");
        std::remove("n");
        for (int i = 2; i <= 41; ++i) {
            std::remove(("hop" + std::to_string(i)).c_str());
        }
        fs::create_directories("far");
        fs::create_directories("near/in");
        fs::create_directories("near/out");
        write_file("far/file", "old");
        chmod("far/file", 0604);
        if (c.links.empty()) {
            write_file("kept", "old");
            chmod("kept", 0604);
        }
        for (const Link &link : c.links) {
            fs::create_symlink(link.text, link.name);
        }
        // Another write's temporary, which is that write's to remove.
        write_file(c.target.empty() ? "stale" : c.target + ".part", "another's");

        FileReplacement replacement;
        const bool begun = begin_file_replacement("kept", ".part", replacement);
        if (c.target.rfind("gone/", 0) == 0) {
            // No temporary can be made in a missing folder; nothing else changes.
            EXPECT_FALSE(begun);
            EXPECT_EQ(errno, ENOENT);
            EXPECT_FALSE(fs::exists("gone"));
            EXPECT_TRUE(fs::is_symlink("kept"));
            continue;
        }
        ASSERT_EQ(begun, !c.target.empty());
        if (!begun) {
            continue;
        }
        EXPECT_EQ(replacement.target, c.target);
        const std::string stem = c.target + ".part.";
        EXPECT_EQ(replacement.temporary.substr(0, stem.size()), stem);
        EXPECT_EQ(replacement.temporary.size(), stem.size() + 6) << replacement.temporary;
        EXPECT_EQ(read_file(replacement.temporary), "") << "the temporary is made empty";
        EXPECT_GE(replacement.descriptor, 0);
        EXPECT_EQ(read_file(c.target + ".part"), "another's") << "another write's temporary";
        std::remove((c.target + ".part").c_str());
        const bool made_new = !file_exists(c.target);
        write_file(replacement.temporary, "new");
        const bool written = keep_target_mode(replacement) && put_replacement_in_place(replacement);
        EXPECT_EQ(replacement.descriptor, -1) << "the temporary is closed";
        ASSERT_TRUE(written);
        EXPECT_EQ(read_file("kept"), "new");
        EXPECT_EQ(fs::is_symlink("kept"), !c.links.empty()) << "the name changed kind";
        EXPECT_FALSE(file_exists(replacement.temporary));
        struct stat status;
        ASSERT_EQ(stat(c.target.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, made_new ? 0644u : 0604u) << "permission bits";
    }
}

// Every permission bit the player gave the file is kept, each on its own and
// all together, whatever the umask would give a new file.
TEST(FileReplace, EveryPermissionBitIsKept)
{
    umask(022);
    std::vector<mode_t> modes = {0, 07777};
    for (mode_t bit = 1; bit <= 04000; bit <<= 1) {
        modes.push_back(bit);
    }
    for (const mode_t mode : modes) {
        SCOPED_TRACE(std::to_string(mode));
        std::remove("kept");
        write_file("kept", "old");
        ASSERT_EQ(chmod("kept", mode), 0);
        ASSERT_TRUE(
            replace_file("kept", ".part", [](FILE *file) { return std::fputs("new", file) >= 0; }));
        struct stat status;
        ASSERT_EQ(stat("kept", &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
        chmod("kept", 0600);
        EXPECT_EQ(read_file("kept"), "new");
    }
    std::remove("kept");
}

// A file made new takes the bits the player's umask gives, and the umask
// (which can only be read by setting it) is put back.
TEST(FileReplace, ANewFileTakesTheUmasksBitsAndLeavesTheUmaskAlone)
{
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        SCOPED_TRACE(std::to_string(mask));
        umask(mask);
        std::remove("made");
        ASSERT_TRUE(
            replace_file("made", ".part", [](FILE *file) { return std::fputs("new", file) >= 0; }));
        struct stat status;
        ASSERT_EQ(stat("made", &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask);
        EXPECT_EQ(umask(022), mask) << "the umask was changed";
    }
    std::remove("made");
}

TEST(FileReplace, AnAbandonedReplacementLeavesTheFileAsItWas)
{
    fs::create_directories("far");
    write_file("far/file", "old");
    std::remove("kept");
    fs::create_symlink("far/file", "kept");
    FileReplacement replacement;
    ASSERT_TRUE(begin_file_replacement("kept", ".part", replacement));
    write_file(replacement.temporary, "half");
    abandon_file_replacement(replacement);
    EXPECT_FALSE(file_exists("far/file.part"));
    EXPECT_EQ(read_file("kept"), "old");
    EXPECT_TRUE(fs::is_symlink("kept"));
    std::remove("kept");
    fs::remove_all("far");
}

// Each step that can fail leaves the old file and no temporary behind: the
// write itself, and a target that is not a plain file (a folder).
TEST(FileReplace, AFailedStepLeavesNoTemporary)
{
    write_file("kept", "old");
    EXPECT_FALSE(replace_file("kept", ".part", [](FILE *file) {
        std::fputs("half", file);
        return false;
    }));
    EXPECT_TRUE(temporaries_of("kept", ".part").empty()) << "the write failed";
    EXPECT_EQ(read_file("kept"), "old");
    // Abandoned as soon as it began: the temporary goes, and its descriptor.
    const size_t open_before = open_descriptors();
    FileReplacement replacement;
    ASSERT_TRUE(begin_file_replacement("kept", ".part", replacement));
    abandon_file_replacement(replacement);
    EXPECT_EQ(open_descriptors(), open_before) << "the abandoned temporary is left open";
    EXPECT_TRUE(temporaries_of("kept", ".part").empty()) << "the replacement was abandoned";
    EXPECT_EQ(read_file("kept"), "old");
    std::remove("kept");

    fs::create_directories("a-folder");
    EXPECT_FALSE(
        replace_file("a-folder", ".part", [](FILE *file) { return std::fputs("new", file) >= 0; }));
    EXPECT_TRUE(temporaries_of("a-folder", ".part").empty()) << "the folder is not written over";
    EXPECT_TRUE(fs::is_directory("a-folder"));
    fs::remove_all("a-folder");
}

// Two writes of the same file at once, as two copies of the game sharing a
// folder make them: each has a temporary of its own, neither touches the
// other's, and the file is always whole, the one or the other.
TEST(FileReplace, TwoWritesAtOnceEachHaveTheirOwnTemporary)
{
    write_file("shared", "old");
    FileReplacement first;
    FileReplacement second;
    ASSERT_TRUE(begin_file_replacement("shared", ".part", first));
    ASSERT_TRUE(begin_file_replacement("shared", ".part", second));
    EXPECT_NE(first.temporary, second.temporary);
    EXPECT_EQ(temporaries_of("shared", ".part").size(), 2u);
    write_file(second.temporary, "second");
    ASSERT_TRUE(keep_target_mode(second) && put_replacement_in_place(second));
    EXPECT_EQ(read_file("shared"), "second");
    EXPECT_TRUE(file_exists(first.temporary)) << "the other write's temporary is left alone";
    write_file(first.temporary, "first");
    ASSERT_TRUE(keep_target_mode(first) && put_replacement_in_place(first));
    EXPECT_EQ(read_file("shared"), "first");
    EXPECT_TRUE(temporaries_of("shared", ".part").empty());
    std::remove("shared");
}

// A failed write says why, as errno, through every step that can fail.
TEST(FileReplace, AFailedWriteKeepsItsReason)
{
    write_file("kept", "old");
    {
        OpenFileLimit none(0);
        errno = 0;
        EXPECT_FALSE(replace_file("kept", ".part", [](FILE *) { return true; }));
        EXPECT_EQ(errno, EMFILE);
    }
    errno = 0;
    EXPECT_FALSE(replace_file("kept", ".part", [](FILE *) {
        errno = ENOSPC;
        return false;
    }));
    EXPECT_EQ(errno, ENOSPC) << "the writer's own reason";
    EXPECT_EQ(read_file("kept"), "old");
    EXPECT_TRUE(temporaries_of("kept", ".part").empty());
    std::remove("kept");
}

TEST(FileReplace, OnlyTheGamesOwnTemporariesMoreThanADayOldGoAtStartUp)
{
    struct Leftover {
        const char *name;
        long age; // seconds
        bool goes;
    };
    const Leftover table[] = {
        {"kept.part.Ab3dE9", STALE_TEMPORARY_AGE + 60, true},
        {"kept.part", STALE_TEMPORARY_AGE + 60, true}, // as older versions named it
        {"kept.part.Ab3dE9x", STALE_TEMPORARY_AGE + 60, false},
        {"kept.part-Ab3dE9", STALE_TEMPORARY_AGE + 60, false},
        {"kept.partAb3dE9", STALE_TEMPORARY_AGE + 60, false},
        {"other.part.Ab3dE9", STALE_TEMPORARY_AGE + 60, false},
        {"kept", STALE_TEMPORARY_AGE + 60, false},
        {"kept.part.Fresh1", STALE_TEMPORARY_AGE - 60, false}, // a write may still be going
    };
    fs::create_directories("far");
    std::remove("kept");
    fs::create_symlink("far/kept", "kept");
    for (const Leftover &l : table) {
        write_file(std::string("far/") + l.name, "x");
        const fs::path path = std::string("far/") + l.name;
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(l.age));
    }
    fs::create_directories("far/kept.part.Folder");
    fs::last_write_time("far/kept.part.Folder",
                        fs::file_time_type::clock::now() - std::chrono::hours(48));
    write_file("kept.part.Ab3dE9", "beside the link, not the file");
    fs::last_write_time("kept.part.Ab3dE9",
                        fs::file_time_type::clock::now() - std::chrono::hours(48));
    const size_t open_before = open_descriptors();
    remove_stale_temporaries("kept", ".part");
    EXPECT_EQ(open_descriptors(), open_before) << "the folder's listing is left open";
    for (const Leftover &l : table) {
        EXPECT_EQ(file_exists(std::string("far/") + l.name), !l.goes) << l.name;
    }
    EXPECT_TRUE(fs::is_directory("far/kept.part.Folder"));
    EXPECT_TRUE(file_exists("kept.part.Ab3dE9"));
    std::remove("kept.part.Ab3dE9");
    std::remove("kept");
    fs::remove_all("far");
    // A plain file here, and one whose folder is missing: nothing fails.
    write_file("kept.part", "x");
    fs::last_write_time("kept.part", fs::file_time_type::clock::now() - std::chrono::hours(48));
    remove_stale_temporaries("kept", ".part");
    EXPECT_FALSE(file_exists("kept.part"));
    remove_stale_temporaries("gone/kept", ".part");
}

// A name that cannot be looked at (a plain file where its folder should be)
// is no file to replace, and nothing is made for it.
TEST(FileReplace, ANameThatCannotBeLookedAtIsRefused)
{
    write_file("plain", "not a folder");
    FileReplacement replacement;
    errno = 0;
    EXPECT_FALSE(begin_file_replacement("plain/kept", ".part", replacement));
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_EQ(replacement.descriptor, -1);
    EXPECT_EQ(read_file("plain"), "not a folder");
    std::remove("plain");
}

TEST(FileReplace, AFolderThatTakesNoFileSaysWhy)
{
    EXPECT_EQ(folder_write_error("."), 0);
    EXPECT_TRUE(temporaries_of(".quasmoor-write-check", "").empty()) << "the probe is removed";
    EXPECT_EQ(folder_write_error("missing-folder"), ENOENT);
    OpenFileLimit none(0);
    EXPECT_EQ(folder_write_error("."), EMFILE);
}

TEST(FileReplace, TheReasonOfAFailedWriteInAFewWords)
{
    const std::pair<int, const char *> table[] = {
        {ENOSPC, "the disk is full"},           {EDQUOT, "the disk is full"},
        {EROFS, "the folder is read-only"},     {EACCES, "the folder is read-only"},
        {EPERM, "the folder is read-only"},     {EFBIG, "the file could not be written"},
        {EIO, "the file could not be written"}, {0, "the file could not be written"},
    };
    for (const auto &row : table) {
        EXPECT_STREQ(write_failure_reason(row.first), row.second) << row.first;
    }
}

// The lock is taken in turn: a copy that asks while another holds it waits
// until it is released, and then holds the file the name leads to, even when
// the holder renamed a new file in place.
TEST(FileReplace, TheLockIsTakenInTurnOnTheFileTheNameLeadsTo)
{
    fs::create_directories("far");
    write_file("far/table", "first");
    std::remove("table");
    fs::create_symlink("far/table", "table");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        FileLock lock;
        if (!lock_file("table", 100, lock)) {
            _exit(2);
        }
        const char one = 1;
        static_cast<void>(write(ready[1], &one, 1));
        usleep(300 * 1000);
        // A new file renamed in place before the lock goes.
        write_file("far/table.new", "second");
        std::rename("far/table.new", "far/table");
        unlock_file(lock);
        _exit(0);
    }
    char got = 0;
    ASSERT_EQ(read(ready[0], &got, 1), 1);
    const size_t open_before = open_descriptors();
    FileLock lock;
    ASSERT_TRUE(lock_file("table", 100, lock));
    EXPECT_EQ(open_descriptors(), open_before + 1) << "the file renamed away is left open";
    int status = 0;
    EXPECT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    char text[16] = {};
    EXPECT_EQ(pread(lock.descriptor, text, sizeof text - 1, 0), 6);
    EXPECT_STREQ(text, "second") << "the lock is on the file renamed in place";
    unlock_file(lock);
    EXPECT_EQ(lock.descriptor, -1);
    unlock_file(lock);
    close(ready[0]);
    close(ready[1]);
    std::remove("table");
    fs::remove_all("far");
}

// A copy that never lets go (stopped in a debugger, say) costs the wait,
// then the write is given up and said.
TEST(FileReplace, ALockHeldForGoodIsGivenUpAfterTheWait)
{
    write_file("table", "rows");
    // Locks belong to an open file: this one is another holder's.
    const int holder = open("table", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    const size_t open_before = open_descriptors();
    FileLock lock;
    errno = 0;
    EXPECT_FALSE(lock_file("table", 100, lock));
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_EQ(lock.descriptor, -1);
    EXPECT_EQ(open_descriptors(), open_before) << "the file locked by another is left open";
    close(holder);
    ASSERT_TRUE(lock_file("table", 100, lock)) << "once let go";
    unlock_file(lock);
    EXPECT_EQ(read_file("table"), "rows");
    std::remove("table");
}

TEST(FileReplace, OnlyAPlainFileIsLockedAndAMissingOneIsMade)
{
    std::remove("table");
    FileLock lock;
    ASSERT_TRUE(lock_file("table", 100, lock));
    EXPECT_TRUE(file_exists("table"));
    EXPECT_EQ(read_file("table"), "");
    unlock_file(lock);
    write_file("table", std::string(101, 'x'));
    const size_t open_before = open_descriptors();
    errno = 0;
    EXPECT_FALSE(lock_file("table", 100, lock));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(open_descriptors(), open_before) << "the refused file is left open";
    EXPECT_EQ(lock.descriptor, -1);
    std::remove("table");
    ASSERT_EQ(mkfifo("table", 0644), 0);
    errno = 0;
    EXPECT_FALSE(lock_file("table", 100, lock));
    EXPECT_EQ(errno, EINVAL);
    std::remove("table");
    fs::create_symlink("/dev/zero", "table");
    EXPECT_FALSE(lock_file("table", 100, lock));
    std::remove("table");
    fs::create_symlink("gone/table", "table");
    errno = 0;
    EXPECT_FALSE(lock_file("table", 100, lock));
    EXPECT_EQ(errno, ENOENT);
    std::remove("table");
    fs::create_symlink("table", "table");
    errno = 0;
    EXPECT_FALSE(lock_file("table", 100, lock));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(lock.descriptor, -1);
    std::remove("table");
}

} // namespace

// Replacing a file through its links, on real files: which file a chain of
// links leads to, where the temporary goes, the bits the new file takes, and
// the chains that must fail. The game's own writers are tested through links
// in src/screens/tests/linked_files_test.cpp.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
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
        write_file(c.target.empty() ? "stale" : c.target + ".part", "stale");

        FileReplacement replacement;
        const bool begun = begin_file_replacement("kept", ".part", replacement);
        ASSERT_EQ(begun, !c.target.empty());
        if (!begun) {
            continue;
        }
        EXPECT_EQ(replacement.target, c.target);
        EXPECT_EQ(replacement.temporary, c.target + ".part");
        EXPECT_FALSE(file_exists(replacement.temporary)) << "the stale temporary is left";
        const bool made_new = !file_exists(c.target);
        write_file(replacement.temporary, "new");
        const bool written = keep_target_mode(replacement) && put_replacement_in_place(replacement);
        if (c.target.rfind("gone/", 0) == 0) {
            // Nothing could be written in a missing folder; nothing else changes.
            EXPECT_FALSE(written);
            EXPECT_FALSE(fs::exists("gone"));
            EXPECT_TRUE(fs::is_symlink("kept"));
            continue;
        }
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
// write itself, and the rename over a target that cannot take it (a folder).
TEST(FileReplace, AFailedStepLeavesNoTemporary)
{
    write_file("kept", "old");
    EXPECT_FALSE(replace_file("kept", ".part", [](FILE *file) {
        std::fputs("half", file);
        return false;
    }));
    EXPECT_FALSE(file_exists("kept.part")) << "the write failed";
    EXPECT_EQ(read_file("kept"), "old");
    std::remove("kept");

    fs::create_directories("a-folder");
    EXPECT_FALSE(
        replace_file("a-folder", ".part", [](FILE *file) { return std::fputs("new", file) >= 0; }));
    EXPECT_FALSE(file_exists("a-folder.part")) << "the rename failed";
    EXPECT_TRUE(fs::is_directory("a-folder"));
    fs::remove_all("a-folder");
}

} // namespace

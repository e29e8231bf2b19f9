// Only plain files are read: what stands in a file's place (a FIFO, a device,
// a folder, a file far too large) is refused at once, without waiting, and a
// link to a plain file is read as the file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "file_guards/plain_file.h"
#include "file_guards/whole_file.h"
#include "tests/support/test_support.h"

namespace
{

namespace fs = std::filesystem;

// Runs a table of directory entries, each made under the name "read-me" in the working directory,
// through three ways of reading a file with a limit of 8 bytes: by descriptor, by stream and whole
// into memory. The three must agree on which entries are read, and a refusal must give the errno
// in the table. A second test puts the check itself to descriptors that are already open. Both
// tests share the names "read-me" and "target", so what one case makes must be gone before the
// next.
struct Kind {
    const char *name;
    // Returns void because ASSERT_EQ may only stand in a void function; when it fails it leaves
    // the lambda, not the test's loop.
    std::function<void()> make; // makes "read-me"
    int error;                  // 0 when it is read
};

const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> table = {
        {"a plain file", [] { write_file("read-me", "1234"); }, 0},
        {"an empty plain file", [] { write_file("read-me", ""); }, 0},
        {"a plain file of exactly the limit", [] { write_file("read-me", "12345678"); }, 0},
        {"a link to a plain file",
         [] {
             write_file("target", "1234");
             fs::create_symlink("target", "read-me");
         },
         0},
        {"missing", [] {}, ENOENT},
        {"a link to nothing", [] { fs::create_symlink("nothing", "read-me"); }, ENOENT},
        {"a plain file one byte over the limit", [] { write_file("read-me", "123456789"); }, EFBIG},
        {"a FIFO", [] { ASSERT_EQ(mkfifo("read-me", 0644), 0); }, EINVAL},
        {"a link to a FIFO",
         [] {
             ASSERT_EQ(mkfifo("target", 0644), 0);
             fs::create_symlink("target", "read-me");
         },
         EINVAL},
        {"/dev/zero", [] { fs::create_symlink("/dev/zero", "read-me"); }, EINVAL},
        {"a folder", [] { fs::create_directory("read-me"); }, EINVAL},
    };
    return table;
}

void clear_read_me()
{
    // remove_all takes away a link itself, not what it points to, so /dev/zero is untouched; a
    // missing name is no error.
    fs::remove_all("read-me");
    fs::remove_all("target");
}

} // namespace

// No writer holds the FIFOs open: a blocking open would wait for ever, and the
// test with it.
TEST(PlainFile, OnlyAPlainFileOfASaneSizeIsOpened)
{
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        clear_read_me();
        k.make();
        const size_t open_before = open_descriptors();
        errno = 0;
        const int descriptor = open_plain_file("read-me", 8);
        if (k.error == 0) {
            ASSERT_GE(descriptor, 0);
            // Larger than the limit of 8, so one read can take the whole file; an empty file gives
            // 0.
            char bytes[16];
            EXPECT_EQ(read(descriptor, bytes, sizeof bytes),
                      static_cast<ssize_t>(fs::file_size("read-me")));
            close(descriptor);
        } else {
            EXPECT_EQ(descriptor, -1);
            EXPECT_EQ(errno, k.error);
        }
        EXPECT_EQ(open_descriptors(), open_before) << "a refused file is left open";
        errno = 0;
        FILE *stream = open_plain_stream("read-me", 8);
        EXPECT_EQ(stream != nullptr, k.error == 0);
        EXPECT_EQ(errno, stream != nullptr ? 0 : k.error);
        if (stream != nullptr) {
            std::fclose(stream);
        }
        // Starts with one byte in it, so the refused cases show that the vector is emptied even
        // when nothing is read.
        std::vector<uint8_t> bytes = {1};
        EXPECT_EQ(read_whole_file("read-me", 8, bytes), k.error == 0);
        if (k.error == 0) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), read_file("read-me"));
        } else {
            EXPECT_TRUE(bytes.empty());
        }
    }
    clear_read_me();
}

TEST(PlainFile, AnOpenDescriptorIsLookedAtTheSameWay)
{
    write_file("read-me", "1234");
    const int plain = open("read-me", O_RDONLY);
    EXPECT_TRUE(descriptor_is_plain_file(plain, 4));
    errno = 0;
    // The limit is inclusive: 4 bytes pass with a limit of 4 and are too many for 3.
    EXPECT_FALSE(descriptor_is_plain_file(plain, 3));
    EXPECT_EQ(errno, EFBIG);
    close(plain);
    const int device = open("/dev/null", O_RDONLY);
    errno = 0;
    EXPECT_FALSE(descriptor_is_plain_file(device, 4));
    EXPECT_EQ(errno, EINVAL);
    close(device);
    errno = 0;
    // A descriptor that is not open must give EINVAL too, not the EBADF that fstat sets.
    EXPECT_FALSE(descriptor_is_plain_file(-1, 4));
    EXPECT_EQ(errno, EINVAL);
    clear_read_me();
}

// Writing a player's file through the links that lead to it, so that a file
// kept elsewhere (a shared or synced folder) stays there and stays a link
// here, and keeping the permission bits the player gave it.
#include "file_guards/file_replace.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// As many links as the system itself follows in one path.
constexpr int MOST_LINKS = 40;

// The file `name` finally stands for. False for a loop, a chain too long, or
// a link or folder that cannot be read.
bool follow_links(const char *name, std::string &target)
{
    std::string path = name;
    for (int hop = 0; hop <= MOST_LINKS; ++hop) {
        struct stat status;
        if (lstat(path.c_str(), &status) != 0) {
            // Missing: the write makes it there (and fails when its folder is missing).
            target = path;
            return errno == ENOENT;
        }
        if (!S_ISLNK(status.st_mode)) {
            target = path;
            return true;
        }
        std::array<char, 4096> text;
        const ssize_t length = readlink(path.c_str(), text.data(), text.size());
        if (length <= 0 || static_cast<size_t>(length) >= text.size()) {
            return false;
        }
        std::string next(text.data(), static_cast<size_t>(length));
        // A relative link is read from the folder that holds the link.
        const size_t slash = path.rfind('/');
        if (next[0] != '/' && slash != std::string::npos) {
            next = path.substr(0, slash + 1) + next;
        }
        path = next;
    }
    return false;
}

} // namespace

bool begin_file_replacement(const char *name, const char *suffix, FileReplacement &replacement)
{
    replacement = FileReplacement{};
    if (!follow_links(name, replacement.target)) {
        return false;
    }
    replacement.temporary = replacement.target + suffix;
    struct stat status;
    if (stat(replacement.target.c_str(), &status) == 0) {
        replacement.had_target = true;
        replacement.mode = status.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    }
    // A leftover from an interrupted write is stale.
    unlink(replacement.temporary.c_str());
    return true;
}

bool keep_target_mode(const FileReplacement &replacement)
{
    return !replacement.had_target || chmod(replacement.temporary.c_str(), replacement.mode) == 0;
}

bool put_replacement_in_place(const FileReplacement &replacement)
{
    return std::rename(replacement.temporary.c_str(), replacement.target.c_str()) == 0;
}

void abandon_file_replacement(const FileReplacement &replacement)
{
    if (!replacement.temporary.empty()) {
        unlink(replacement.temporary.c_str());
    }
}

bool write_replacement(const FileReplacement &replacement, const std::function<bool(FILE *)> &write)
{
    // "x" refuses to follow anything that still stands in the temporary's place.
    FILE *file = std::fopen(replacement.temporary.c_str(), "wx");
    if (file == nullptr) {
        return false;
    }
    bool written = write(file) && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    if (std::fclose(file) != 0) {
        written = false;
    }
    if (!written) {
        unlink(replacement.temporary.c_str());
    }
    return written;
}

bool replace_file(const char *name, const char *suffix, const std::function<bool(FILE *)> &write)
{
    FileReplacement replacement;
    if (!begin_file_replacement(name, suffix, replacement)) {
        return false;
    }
    if (!write_replacement(replacement, write)) {
        return false;
    }
    if (!keep_target_mode(replacement) || !put_replacement_in_place(replacement)) {
        abandon_file_replacement(replacement);
        return false;
    }
    return true;
}

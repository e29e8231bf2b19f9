// Writing a player's file through the links that lead to it, so that a file
// kept elsewhere (a shared or synced folder) stays there and stays a link
// here, and keeping the permission bits the player gave it. Each write has a
// temporary of its own, so copies of the game sharing a folder never rename
// or remove each other's half-written files.
#include "file_guards/file_replace.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_guards/plain_file.h"

namespace
{

// As many links as the system itself follows in one path.
constexpr int MOST_LINKS = 40;
// The unique ending of a temporary: a dot and mkstemp's six characters.
constexpr const char *UNIQUE_ENDING = ".XXXXXX";
constexpr size_t UNIQUE_LENGTH = 7;
// How often a locked file is tried again while another copy holds it.
constexpr int LOCK_RETRY_MS = 10;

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
    errno = ELOOP;
    return false;
}

void close_temporary(FileReplacement &replacement, bool &closed)
{
    if (replacement.descriptor >= 0) {
        closed = close(replacement.descriptor) == 0 && closed;
        replacement.descriptor = -1;
    }
}

mode_t new_file_mode()
{
    // The umask can only be read by setting it; it is put back at once.
    const mode_t mask = umask(022);
    umask(mask);
    return 0666 & ~mask;
}

void pause_ms(int ms)
{
    const timespec pause{0, static_cast<long>(ms) * 1000000L};
    nanosleep(&pause, nullptr);
}

bool same_file(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

bool begin_file_replacement(const char *name, const char *suffix, FileReplacement &replacement)
{
    replacement = FileReplacement{};
    if (!follow_links(name, replacement.target)) {
        return false;
    }
    struct stat status;
    if (stat(replacement.target.c_str(), &status) == 0) {
        // Only a plain file is replaced: a device or FIFO in its place (or
        // a link to one) is not the player's data to write over.
        if (!S_ISREG(status.st_mode)) {
            errno = EINVAL;
            return false;
        }
        replacement.had_target = true;
        replacement.mode = status.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    }
    std::string pattern = replacement.target + suffix + UNIQUE_ENDING;
    replacement.descriptor = mkostemp(&pattern[0], O_CLOEXEC);
    if (replacement.descriptor < 0) {
        return false;
    }
    replacement.temporary = pattern;
    return true;
}

bool keep_target_mode(const FileReplacement &replacement)
{
    const mode_t mode = replacement.had_target ? replacement.mode : new_file_mode();
    return chmod(replacement.temporary.c_str(), mode) == 0;
}

bool put_replacement_in_place(FileReplacement &replacement)
{
    bool closed = true;
    close_temporary(replacement, closed);
    return closed && std::rename(replacement.temporary.c_str(), replacement.target.c_str()) == 0;
}

void abandon_file_replacement(FileReplacement &replacement)
{
    const int error = errno;
    bool closed = true;
    close_temporary(replacement, closed);
    if (!replacement.temporary.empty()) {
        unlink(replacement.temporary.c_str());
    }
    errno = error;
}

bool write_replacement(FileReplacement &replacement, const std::function<bool(FILE *)> &write)
{
    FILE *file = fdopen(replacement.descriptor, "wb");
    if (file == nullptr) {
        return false;
    }
    replacement.descriptor = -1; // the stream closes it
    bool written = write(file) && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    int error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    errno = error;
    return written;
}

bool replace_file(const char *name, const char *suffix, const std::function<bool(FILE *)> &write)
{
    FileReplacement replacement;
    if (!begin_file_replacement(name, suffix, replacement)) {
        return false;
    }
    if (!write_replacement(replacement, write) || !keep_target_mode(replacement) ||
        !put_replacement_in_place(replacement)) {
        abandon_file_replacement(replacement);
        return false;
    }
    return true;
}

void remove_stale_temporaries(const char *name, const char *suffix)
{
    std::string target;
    if (!follow_links(name, target)) {
        return;
    }
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string stem =
        (slash == std::string::npos ? target : target.substr(slash + 1)) + suffix;
    DIR *listing = opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    const time_t now = std::time(nullptr);
    while (const dirent *entry = readdir(listing)) {
        const std::string file = entry->d_name;
        // Ours: the stem and a unique ending, or the stem alone as older
        // versions of the game named it.
        const bool ours =
            file.compare(0, stem.size(), stem) == 0 &&
            (file.size() == stem.size() ||
             (file.size() == stem.size() + UNIQUE_LENGTH && file[stem.size()] == '.'));
        const std::string path = (slash == std::string::npos ? "" : folder) + file;
        struct stat status;
        if (ours && lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            now - status.st_mtime > STALE_TEMPORARY_AGE) {
            unlink(path.c_str());
        }
    }
    closedir(listing);
}

bool lock_file(const char *name, size_t limit, FileLock &lock)
{
    lock.descriptor = -1;
    for (int waited = 0;;) {
        std::string target;
        if (!follow_links(name, target)) {
            return false;
        }
        const int descriptor =
            open(target.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, new_file_mode());
        if (descriptor < 0) {
            return false;
        }
        if (!descriptor_is_plain_file(descriptor, limit)) {
            const int error = errno;
            close(descriptor);
            errno = error;
            return false;
        }
        while (flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK &&
               waited < LOCK_WAIT_MS) {
            pause_ms(LOCK_RETRY_MS);
            waited += LOCK_RETRY_MS;
        }
        struct stat held;
        struct stat named;
        const bool locked = flock(descriptor, LOCK_EX | LOCK_NB) == 0;
        if (locked && fstat(descriptor, &held) == 0 && stat(target.c_str(), &named) == 0 &&
            same_file(held, named)) {
            lock.descriptor = descriptor;
            return true;
        }
        const int error = locked ? 0 : errno;
        close(descriptor);
        if (!locked) {
            errno = error;
            return false;
        }
        // Another copy renamed a new file in place while this one waited:
        // the lock is taken again on the file the name now leads to.
        waited += LOCK_RETRY_MS;
    }
}

void unlock_file(FileLock &lock)
{
    if (lock.descriptor >= 0) {
        // Closing the last descriptor of the file releases its lock.
        close(lock.descriptor);
        lock.descriptor = -1;
    }
}

int folder_write_error(const char *folder)
{
    std::string probe = std::string(folder) + "/.quasmoor-write-check" + UNIQUE_ENDING;
    const int descriptor = mkostemp(&probe[0], O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    close(descriptor);
    unlink(probe.c_str());
    return 0;
}

const char *write_failure_reason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "the disk is full";
    case EROFS:
    case EACCES:
    case EPERM:
        return "the folder is read-only";
    default:
        return "the file could not be written";
    }
}

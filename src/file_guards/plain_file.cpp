// Every reader of the game's files opens them here: without blocking, so a
// FIFO cannot hold the game up, and looked at before a byte is read.
#include "file_guards/plain_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool descriptor_is_plain_file(int descriptor, size_t limit)
{
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        errno = EINVAL;
        return false;
    }
    if (static_cast<unsigned long long>(status.st_size) > limit) {
        errno = EFBIG;
        return false;
    }
    return true;
}

int open_plain_file(const char *name, size_t limit)
{
    const int descriptor = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return -1;
    }
    if (!descriptor_is_plain_file(descriptor, limit)) {
        const int error = errno;
        close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}

FILE *open_plain_stream(const char *name, size_t limit)
{
    const int descriptor = open_plain_file(name, limit);
    if (descriptor < 0) {
        return nullptr;
    }
    FILE *file = fdopen(descriptor, "rb");
    if (file == nullptr) {
        const int error = errno;
        close(descriptor);
        errno = error;
    }
    return file;
}

// Memory behind the library's PACKFILE: a reader that never goes past its
// bytes, and a writer into a growing vector.
#include "file_guards/memory_packfile.h"

#include <cstring>
#include <new>

namespace
{

// Two tables of callbacks let the library's pack functions work on memory instead of a disk file.
// A reading stream carries a heap-made cursor, freed by its close callback, over bytes it borrows;
// a writing stream carries the caller's own vector. Callbacks for the opposite direction refuse.
// Bytes or vector must outlive the stream, since neither is copied.
struct MemoryReading {
    const uint8_t *bytes;
    size_t size;
    size_t position;
};

int reading_close(void *userdata)
{
    delete static_cast<MemoryReading *>(userdata);
    return 0;
}

int reading_getc(void *userdata)
{
    auto *in = static_cast<MemoryReading *>(userdata);
    // Bytes are unsigned, so 0xff comes back as 255 and cannot be mistaken for EOF.
    return in->position < in->size ? in->bytes[in->position++] : EOF;
}

int reading_ungetc(int c, void *userdata)
{
    auto *in = static_cast<MemoryReading *>(userdata);
    if (in->position == 0) {
        return EOF;
    }
    // The bytes are const, so `c` is not stored: stepping back makes the next read give the byte
    // already there.
    --in->position;
    return c;
}

long reading_read(void *to, long n, void *userdata)
{
    auto *in = static_cast<MemoryReading *>(userdata);
    if (n <= 0) {
        return 0;
    }
    // The position never passes the size, so this subtraction cannot wrap. With 10 bytes, position
    // 8 and n 5, two are copied and 2 is returned.
    const size_t count = std::min(static_cast<size_t>(n), in->size - in->position);
    if (count == 0) {
        return 0; // also for no bytes at all, which may come as a null pointer
    }
    std::memcpy(to, in->bytes + in->position, count);
    in->position += count;
    return static_cast<long>(count);
}

// The library seeks forward only, from where it stands.
int reading_seek(void *userdata, int offset)
{
    auto *in = static_cast<MemoryReading *>(userdata);
    if (offset < 0 || static_cast<size_t>(offset) > in->size - in->position) {
        // A refused seek also uses up the input, so later reads find the end instead of data from
        // the wrong place.
        in->position = in->size;
        return -1;
    }
    in->position += static_cast<size_t>(offset);
    return 0;
}

int reading_eof(void *userdata)
{
    auto *in = static_cast<MemoryReading *>(userdata);
    return in->position >= in->size;
}

int no_error(void *)
{
    return 0;
}

int refuse_putc(int, void *)
{
    return EOF;
}

long refuse_write(const void *, long, void *)
{
    return 0;
}

int writing_close(void *)
{
    // Nothing to free: the vector belongs to the caller, who keeps what was written.
    return 0;
}

int refuse_getc(void *)
{
    return EOF;
}

int refuse_ungetc(int, void *)
{
    return EOF;
}

long refuse_read(void *, long, void *)
{
    return 0;
}

int writing_putc(int c, void *userdata)
{
    static_cast<std::vector<uint8_t> *>(userdata)->push_back(static_cast<uint8_t>(c));
    return c;
}

long writing_write(const void *from, long n, void *userdata)
{
    if (n <= 0) {
        return 0;
    }
    const auto *at = static_cast<const uint8_t *>(from);
    auto *out = static_cast<std::vector<uint8_t> *>(userdata);
    out->insert(out->end(), at, at + n);
    return n;
}

int refuse_seek(void *, int)
{
    return -1;
}

int never_at_end(void *)
{
    return 0;
}

const PACKFILE_VTABLE READING = {reading_close, reading_getc, reading_ungetc,
                                 reading_read,  refuse_putc,  refuse_write,
                                 reading_seek,  reading_eof,  no_error};

const PACKFILE_VTABLE WRITING = {writing_close, refuse_getc,  refuse_ungetc,
                                 refuse_read,   writing_putc, writing_write,
                                 refuse_seek,   never_at_end, no_error};

} // namespace

PACKFILE *open_memory_reading(const uint8_t *bytes, size_t size)
{
    auto *in = new (std::nothrow) MemoryReading{bytes, size, 0};
    if (in == nullptr) {
        return nullptr;
    }
    PACKFILE *file = pack_fopen_vtable(&READING, in);
    if (file == nullptr) {
        // Without a stream, no close callback will ever run to free the cursor.
        delete in;
    }
    return file;
}

PACKFILE *open_memory_writing(std::vector<uint8_t> &bytes)
{
    return pack_fopen_vtable(&WRITING, &bytes);
}

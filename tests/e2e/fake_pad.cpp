// Loaded into the real game with LD_PRELOAD by the gamepad tests: a pad at
// /dev/input/js0 whose events come from the named pipe QUASMOOR_FAKE_PAD,
// written by the test as the kernel's joystick interface writes them (eight
// bytes an event). Its questions are answered as the kernel answers them for
// a common pad: eight axes (two sticks, two triggers, the d-pad) and eleven
// buttons, Back the seventh and Start the eighth; QUASMOOR_FAKE_PAD_BUTTONS
// may list other buttons' codes, for a pad laid out otherwise; an event of
// type 0x40 pulls the pad out. Other joystick
// devices do not exist; without QUASMOOR_FAKE_PAD every call goes to the
// library.
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/joystick.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr const char *DEVICE = "/dev/input/js0";
constexpr char NAME[] = "Quasmoor test pad";
constexpr std::uint8_t AXES[] = {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y};
constexpr std::uint16_t BUTTONS[] = {BTN_A,      BTN_B,     BTN_X,    BTN_Y,      BTN_TL,    BTN_TR,
                                     BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR};
constexpr int MOST_BUTTONS = 32; // as many as the library takes

// The buttons' codes: the common pad's, or those listed (numbers, as 0x13b).
int button_codes(std::uint16_t (&codes)[MOST_BUTTONS])
{
    const char *listed = std::getenv("QUASMOOR_FAKE_PAD_BUTTONS");
    if (listed == nullptr) {
        std::memcpy(codes, BUTTONS, sizeof BUTTONS);
        return sizeof BUTTONS / sizeof BUTTONS[0];
    }
    int count = 0;
    for (char *end = nullptr; count < MOST_BUTTONS; listed = end) {
        const long code = std::strtol(listed, &end, 0);
        if (end == listed) {
            break;
        }
        codes[count++] = static_cast<std::uint16_t>(code);
    }
    return count;
}

// The kernel's own tables, which the map requests copy from.
constexpr int AXIS_MAP_SIZE = ABS_CNT;
constexpr int BUTTON_MAP_SIZE = KEY_MAX - BTN_MISC + 1;

// An event of this type in the pipe pulls the pad out: from then on its
// descriptors answer as the kernel's do for a removed device, every read and
// question failing with ENODEV.
constexpr std::uint8_t UNPLUGGED = 0x40;
std::atomic<bool> unplugged{false};

// The descriptors that are our pad: the library and the game open it apart.
// Any thread may close any descriptor, hence the atomics.
constexpr int SLOTS = 8;
std::atomic<int> pad_fds[SLOTS] = {{-1}, {-1}, {-1}, {-1}, {-1}, {-1}, {-1}, {-1}};

bool is_pad(int fd)
{
    for (auto &slot : pad_fds) {
        if (fd >= 0 && slot.load() == fd) {
            return true;
        }
    }
    return false;
}

template <typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using Open = int (*)(const char *, int, ...);

// Our pad's descriptor, -1 with errno for a joystick that is not there, or
// -2 to let the library open the path itself.
int open_device(const char *path)
{
    const char *pipe = std::getenv("QUASMOOR_FAKE_PAD");
    if (pipe == nullptr || path == nullptr) {
        return -2;
    }
    if (std::strcmp(path, DEVICE) == 0) {
        static const auto real_open = next<Open>("open");
        // Read and write: the pipe never reads as ended while the test has it closed.
        const int fd = real_open(pipe, O_RDWR | O_NONBLOCK);
        if (fd >= 0) {
            for (auto &slot : pad_fds) {
                int free = -1;
                if (slot.compare_exchange_strong(free, fd)) {
                    break;
                }
            }
        }
        return fd;
    }
    if (std::strncmp(path, "/dev/input/js", 13) == 0 || std::strncmp(path, "/dev/js", 7) == 0) {
        errno = ENOENT;
        return -1;
    }
    return -2;
}

int mode_argument(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, int) : 0;
}

// Copies at most `size` bytes of a table, as the kernel does for a caller
// whose buffer is smaller or larger than its own; returns the count copied.
int copy_out(void *argument, unsigned long size, const void *table, unsigned long table_size)
{
    const unsigned long count = size < table_size ? size : table_size;
    std::memcpy(argument, table, count);
    return static_cast<int>(count);
}

int pad_ioctl(unsigned long request, void *argument)
{
    if (unplugged.load()) {
        errno = ENODEV;
        return -1;
    }
    const unsigned long size = _IOC_SIZE(request);
    const unsigned long kind = request & ~static_cast<unsigned long>(IOCSIZE_MASK);
    if (request == JSIOCGVERSION) {
        *static_cast<__u32 *>(argument) = JS_VERSION;
        return 0;
    }
    if (request == JSIOCGAXES) {
        *static_cast<__u8 *>(argument) = sizeof AXES;
        return 0;
    }
    if (request == JSIOCGBUTTONS) {
        std::uint16_t codes[MOST_BUTTONS];
        *static_cast<__u8 *>(argument) = static_cast<__u8>(button_codes(codes));
        return 0;
    }
    if (kind == (JSIOCGNAME(0) & ~static_cast<unsigned long>(IOCSIZE_MASK))) {
        return copy_out(argument, size, NAME, sizeof NAME);
    }
    if (kind == (JSIOCGAXMAP & ~static_cast<unsigned long>(IOCSIZE_MASK))) {
        std::uint8_t map[AXIS_MAP_SIZE] = {};
        std::memcpy(map, AXES, sizeof AXES);
        return copy_out(argument, size, map, sizeof map);
    }
    if (kind == (JSIOCGBTNMAP & ~static_cast<unsigned long>(IOCSIZE_MASK))) {
        std::uint16_t map[BUTTON_MAP_SIZE] = {};
        std::uint16_t codes[MOST_BUTTONS];
        std::memcpy(map, codes, button_codes(codes) * sizeof codes[0]);
        return copy_out(argument, size, map, sizeof map);
    }
    errno = ENOTTY;
    return -1;
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int mode = mode_argument(flags, args);
    va_end(args);
    const int fd = open_device(path);
    static const auto real_open = next<Open>("open");
    return fd != -2 ? fd : real_open(path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int mode = mode_argument(flags, args);
    va_end(args);
    const int fd = open_device(path);
    static const auto real_open64 = next<Open>("open64");
    return fd != -2 ? fd : real_open64(path, flags, mode);
}

// What open() becomes in code built with _FORTIFY_SOURCE.
int __open_2(const char *path, int flags)
{
    const int fd = open_device(path);
    static const auto real_open_2 = next<int (*)(const char *, int)>("__open_2");
    return fd != -2 ? fd : real_open_2(path, flags);
}

int __open64_2(const char *path, int flags)
{
    const int fd = open_device(path);
    static const auto real_open64_2 = next<int (*)(const char *, int)>("__open64_2");
    return fd != -2 ? fd : real_open64_2(path, flags);
}

int close(int fd)
{
    for (auto &slot : pad_fds) {
        int ours = fd;
        if (fd >= 0 && slot.compare_exchange_strong(ours, -1)) {
            break;
        }
    }
    static const auto real_close = next<int (*)(int)>("close");
    return real_close(fd);
}

ssize_t read(int fd, void *buffer, size_t size)
{
    static const auto real_read = next<ssize_t (*)(int, void *, size_t)>("read");
    if (!is_pad(fd)) {
        return real_read(fd, buffer, size);
    }
    if (unplugged.load()) {
        errno = ENODEV;
        return -1;
    }
    const ssize_t got = real_read(fd, buffer, size);
    for (ssize_t at = 0; got > 0 && at + ssize_t{sizeof(js_event)} <= got; at += sizeof(js_event)) {
        js_event event;
        std::memcpy(&event, static_cast<char *>(buffer) + at, sizeof event);
        if (event.type == UNPLUGGED) {
            unplugged.store(true);
            errno = ENODEV;
            return -1;
        }
    }
    return got;
}

int ioctl(int fd, unsigned long request, ...)
{
    va_list args;
    va_start(args, request);
    void *argument = va_arg(args, void *);
    va_end(args);
    if (is_pad(fd)) {
        return pad_ioctl(request, argument);
    }
    static const auto real_ioctl = next<int (*)(int, unsigned long, ...)>("ioctl");
    return real_ioctl(fd, request, argument);
}
}

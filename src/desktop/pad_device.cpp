// Asking the kernel's joystick device for a pad's button map and whether the
// pad is still plugged in. Kept apart from the library's headers, whose key
// names clash with the kernel's.
#include "desktop/pad_device.h"

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>

#include <cerrno>

PadButtonRoles button_roles_in_map(const uint16_t *codes, int count)
{
    PadButtonRoles roles{-1, -1};
    for (int button = 0; button < count; ++button) {
        if (codes[button] == BTN_START && roles.start < 0) {
            roles.start = button;
        } else if (codes[button] == BTN_SELECT && roles.back < 0) {
            roles.back = button;
        }
    }
    return roles;
}

int open_pad_device(const char *device)
{
    return open(device, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

PadButtonRoles pad_button_roles(int device)
{
    if (device < 0) {
        return USUAL_PAD_BUTTONS;
    }
    // The kernel fills one code per button, as many as it counts.
    uint16_t codes[KEY_MAX - BTN_MISC + 1] = {};
    uint8_t buttons = 0;
    static_assert(sizeof codes / sizeof codes[0] > UINT8_MAX, "every count the kernel gives fits");
    const bool mapped = ioctl(device, JSIOCGBUTTONS, &buttons) == 0 &&
                        ioctl(device, JSIOCGBTNMAP, codes) >= 0 && buttons > 0;
    if (!mapped) {
        return USUAL_PAD_BUTTONS;
    }
    return button_roles_in_map(codes, buttons);
}

bool pad_device_gone(int device)
{
    uint32_t version = 0;
    return device >= 0 && ioctl(device, JSIOCGVERSION, &version) != 0 && errno == ENODEV;
}

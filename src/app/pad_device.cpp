// Reading a pad's button map from the kernel's joystick device. Kept apart
// from the library's headers, whose key names clash with the kernel's.
#include "app/pad_device.h"

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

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

PadButtonRoles read_pad_button_roles(const char *device)
{
    const int fd = open(device, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        return USUAL_PAD_BUTTONS;
    }
    // The kernel fills one code per button, as many as it counts.
    uint16_t codes[KEY_MAX - BTN_MISC + 1] = {};
    uint8_t buttons = 0;
    static_assert(sizeof codes / sizeof codes[0] > UINT8_MAX, "every count the kernel gives fits");
    const bool mapped = ioctl(fd, JSIOCGBUTTONS, &buttons) == 0 &&
                        ioctl(fd, JSIOCGBTNMAP, codes) >= 0 && buttons > 0;
    close(fd);
    if (!mapped) {
        return USUAL_PAD_BUTTONS;
    }
    return button_roles_in_map(codes, buttons);
}

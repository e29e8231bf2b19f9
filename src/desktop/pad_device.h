// What the kernel tells of a pad's buttons: which of them are Start and
// Back (Select). The library numbers a pad's buttons but does not say which
// is which, and pads differ: Start is the eighth button on one, the tenth
// on another.
#pragma once

#include <cstdint>

// The pad's buttons, numbered as the library numbers them; -1 for none.
struct PadButtonRoles {
    int start;
    int back;
};

// The roles on a pad whose kernel keeps no button map: the most common
// layout's.
constexpr PadButtonRoles USUAL_PAD_BUTTONS{7, 6};

// Finds Start and Back in a button map (the kernel's key codes, one per button).
PadButtonRoles button_roles_in_map(const uint16_t *codes, int count);

// Opens the joystick device, read only, for the game's own questions; -1
// when it cannot be opened. The game never reads its events: the library does.
int open_pad_device(const char *device);

// Asks the open device for its button map; USUAL_PAD_BUTTONS when there is
// no device (-1) or it keeps no map.
PadButtonRoles pad_button_roles(int device);

// True once the pad behind the open device was pulled out: the kernel then
// answers every question with ENODEV. False for no device (-1).
bool pad_device_gone(int device);

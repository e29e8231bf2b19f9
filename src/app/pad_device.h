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

// Asks the joystick device for its button map; USUAL_PAD_BUTTONS when it
// cannot be opened or keeps none.
PadButtonRoles read_pad_button_roles(const char *device);

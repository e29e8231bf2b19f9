// The graphics mode: full screen or a window at the scale the player chose,
// the switch between the two with Alt+Enter or F11, and the notice that the
// window lost the keyboard.
#pragma once

#include "desktop/display_options.h"

// Called by main before start-up with the command line's options.
void set_display_options(const DisplayOptions &options);

// Called once at start-up after the library and the keyboard start, with the
// settings file's text: lets the options override the choice it keeps (and
// remembers them there when any were given), sets the mode and installs the
// switch key. Enlarged, the screen is true colour when the desktop is; at 1x
// it is 8-bit. False when neither the chosen mode nor the 320x240 full-screen
// mode could be set.
bool open_display(const std::string &settings_text);

// Called by the presentation wherever the game shows a picture, changes the
// palette or waits for a key: sets the other mode once for each Alt+Enter or
// F11 pressed since the last call, and remembers the new choice. True when
// it switched; the new screen is black, and the presentation shows the
// picture again.
bool switch_display_if_asked();

// The choice in force, its scale resolved to the one in use.
DisplayChoice display_in_use();

// The choice as the player made it, scale 0 meaning the largest that fits.
DisplayChoice display_chosen();

// The largest scale that fits the desktop in a window or full screen.
int largest_scale_fitting(bool windowed);

// The settings page: asks for this choice instead of the one in force; the
// next look for a switch (switch_display_if_asked) sets its mode and
// remembers it, or stays in the mode in force when it is refused.
void ask_display_change(const DisplayChoice &next);

// Where the picture lies on the screen of the mode in use: enlarged `scale`
// times, its top-left corner at (left, top).
struct PictureLayout {
    int scale;
    int left;
    int top;
};
PictureLayout picture_layout();

// True once after the window lost the keyboard focus; play opens the pause
// box then. forget_focus_loss drops a loss noticed outside play.
bool take_focus_loss();
void forget_focus_loss();

// True once the window manager asked the game to close (the window's close
// button, in a window or full screen); it stays true.
bool take_close_request();

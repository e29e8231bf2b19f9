// The pad's buttons of play: which button fires, pauses, and saves and
// leaves. The settings page lets the player choose them and keeps them in the
// settings file's [pad] section, each button by its number counted from 1:
//
//   [pad]
//   fire = 2
//
// ("none" for an action left without one). Only a button other than the
// pad's usual one is written, so a pad of
// another layout plugged in later still finds its own Start and Back.
#pragma once

#include <array>
#include <string>

#include "desktop/key_bindings.h"
#include "desktop/pad_device.h"

// The actions a pad's buttons do; steering is the d-pad's and the sticks'.
enum PadAction { PAD_FIRE, PAD_PAUSE, PAD_QUIT, PAD_ACTIONS };
constexpr std::array<PlayAction, PAD_ACTIONS> PAD_ACTION_PLAY{ACTION_FIRE, ACTION_PAUSE,
                                                              ACTION_QUIT};

// The library numbers a pad's buttons from 0; -1 for no button.
constexpr int NO_PAD_BUTTON = -1;
using PadButtons = std::array<int, PAD_ACTIONS>;

// The usual buttons: the first fires, Start pauses and Back leaves.
constexpr PadButtons default_pad_buttons(PadButtonRoles roles)
{
    return PadButtons{0, roles.start, roles.back};
}

// The buttons the [pad] section of the settings text gives (as
// read_settings_text gives it). A missing entry, a damaged value, or a
// button that another action has too leaves the usual buttons.
PadButtons read_pad_buttons(const std::string &settings_text, PadButtonRoles roles);

// The [pad] section's lines: one for each button other than the usual one.
std::string pad_section_body(const PadButtons &buttons, PadButtonRoles roles);

// Writes the buttons' [pad] section, keeping every other section. False when
// it could not be written; the old file is then kept.
bool write_pad_buttons(const PadButtons &buttons, PadButtonRoles roles);

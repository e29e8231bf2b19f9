// The settings page, opened with F1 (or the pad's fourth button) on the title
// menu: the screen, the scale, the sound and the keys of play, each change
// carried out and kept in the settings file at once.
#pragma once

// Shows the page, faded in from black, until Esc or F1; leaves it faded out
// to black for the menu to come back.
void show_settings_page();

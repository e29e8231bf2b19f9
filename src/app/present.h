// Putting finished pictures and palettes on the screen. This is the only
// place that touches the library's screen and palette: it remembers the
// picture and the palette now showing, so a switch of mode can show them
// again at once, and it enlarges the 320x240 picture to the mode's scale.
// It asks the display for switches and for the layout; the display never
// calls it.
#pragma once

#include <allegro.h>

// Where the presentation puts the picture from now on: `scale` times larger
// with its top-left corner at (left, top) of the screen, which is black.
// On an 8-bit screen the library shows the palette; on a true-colour one the
// presentation turns indices into pixels. Called after every mode set (and
// by tests on a stand-in screen). False when the memory for the enlarged
// rows could not be had.
bool begin_presentation(int scale, int left, int top);

// Called once by init_system, after the mode is set and the game's own
// bitmaps are made: the remembered picture, the memory the presentation
// works in, and the layout of the mode in use. False when memory runs out.
bool prepare_presentation();

// Performs a switch of mode asked for since the last look and shows the
// remembered picture again in its palette; called while a screen waits for
// a key and by every presentation below. True when it switched.
bool follow_display_switch();

// Shows the back buffer; called after every play frame and wherever a screen
// shows a finished picture.
void present_frame();
// Shows the top `rows` rows of a 320x240 8-bit picture.
void present_top_rows(BITMAP *picture, int rows);
// Blackens the remembered picture and the screen under it (the picture in
// colour 0).
void clear_presented_picture();

// For drawing that builds on what the screen shows, step by step (the
// shrinking picture of the game-over story): a 320x240 picture holding what
// is shown, to draw on and then show with finish_screen_drawing. At scale 1
// that picture is the screen itself.
BITMAP *begin_screen_drawing();
void finish_screen_drawing();

// The palette: installed at once, or faded in from black or out to black at
// the library's speeds (each fade takes as long as fade_in or fade_out). A
// switch of mode asked for during a fade happens between two of its steps.
// Each change waits for the retrace, as the library's set_palette does; on a
// true-colour screen it then sends again only the rows holding an index
// whose colour changed.
void show_palette(const PALETTE palette);
void fade_in_palette(const PALETTE palette, int speed);
void fade_out_palette(int speed);

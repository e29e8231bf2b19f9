// A framed message of one line or a few that grows out of its centre, waits for a key
// and shrinks away, leaving the back buffer as it was.
#pragma once

// Called by init_system once the back buffer exists: makes the store for the
// play field under a box, so that no box allocates while the game runs.
// False when it cannot be made; start-up then ends with a message.
bool prepare_message_box();

// Returns the character of the key that closed the box. The text is drawn
// verbatim, never used as a format.
int show_message_box(int x1, int y1, int x2, int y2, int outer_colour, int middle_colour,
                     int inner_colour, int fill_colour, int text_colour, const char *text);

// The same box with `count` lines of text, each MESSAGE_LINE_STEP pixels
// below the one before; the box must be tall enough for them.
int show_message_lines(int x1, int y1, int x2, int y2, int outer_colour, int middle_colour,
                       int inner_colour, int fill_colour, int text_colour, const char *const *lines,
                       int count);
constexpr int MESSAGE_LINE_STEP = 12;

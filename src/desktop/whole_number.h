// A whole number as the player writes one on the command line or in the
// settings file: digits only, no sign, no spaces.
#pragma once

// The number from 1 to `largest`; 0 for anything else, the empty text included.
int whole_number(const char *text, int largest);

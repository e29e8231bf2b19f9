// Digits read one at a time, stopping as soon as the number is too large, so
// no text overflows.
#include "desktop/whole_number.h"

int whole_number(const char *text, int largest)
{
    long value = 0;
    for (const char *c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return 0;
        }
        value = value * 10 + (*c - '0');
        if (value > largest) {
            return 0;
        }
    }
    return static_cast<int>(value);
}

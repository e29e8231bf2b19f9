// The high-score screens: name entry for a finished game, and the table over
// its colour-cycling rings. The file itself is in high_score_file.h.
#pragma once

#include "screens/high_score_file.h"

// Called by the game-over and victory sequences once per finished game, with
// the screen faded out and the black palette installed. Asks for a name when
// `score` beats the fifteenth entry, writes the table back and shows it.
void enter_high_score();

// Called by enter_high_score once the name-entry text is on screen: edits
// name (NAME_ROW_SIZE bytes, starting empty) with the keys read until ENTER.
void enter_name(char *name);

// Called by the title menu and by enter_high_score; returns faded out with
// the key that ended it still waiting.
void show_high_scores();

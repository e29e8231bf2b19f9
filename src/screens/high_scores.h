// The high-score screens: name entry for a finished game, and the table over
// its colour-cycling rings. The file itself is in high_score_file.h.
#pragma once

#include "screens/high_score_file.h"

// Called by the game-over and victory sequences once per finished game, with
// the screen faded out and the black palette installed. Asks for a name when
// `score` beats the fifteenth entry, merges it into the table as the file
// holds it then (keep_high_score), and shows the table written. A qualifying
// score that could not be written is shown in the table of that moment all
// the same, with a line saying it could not be kept.
void enter_high_score();

// Called by enter_high_score once the name-entry text is on screen: edits
// name (NAME_ROW_SIZE bytes, starting empty) with the keys read until ENTER.
void enter_name(char *name);

// Called by the title menu: the table as the file holds it. Returns faded
// out with the key that ended it still waiting.
void show_high_scores();

// The table of `rows` over the cycling rings, with the line `note` under the
// title when there is one; returns as show_high_scores does.
void show_high_score_table(const HighScoreTable &rows, const char *note);

// The high-score table in "hiscores.lst": name entry, the table over its
// colour-cycling rings, and the file itself.
#pragma once

#include <cstddef>
#include <cstdio>

// Called by the game-over and victory sequences once per finished game.
void enter_high_score();

// Called by the title menu and by enter_high_score; returns faded out with
// the key that ended it still waiting.
void show_high_scores();

// Reads one line (without its newline) into destination, which holds
// capacity bytes; a longer line keeps its first capacity - 1 characters.
void read_line(FILE *file, char *destination, size_t capacity);

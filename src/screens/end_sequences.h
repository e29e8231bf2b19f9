// The two ends of a game: the game-over story after the shrinking play field,
// and the victory story over its picture. Both lead to the high-score table.
#pragma once

// Called by update_enemies when the last ship is lost.
void show_game_over();

// Shrinks the back buffer's picture into the centre of the screen.
void shrink_transition();

// Called by the top-level loop once level ten is cleared.
void show_victory();

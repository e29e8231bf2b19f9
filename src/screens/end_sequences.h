// The two ends of a game: the game-over story after the shrinking play field,
// and the victory story over its picture. Both lead to the high-score table.
#pragma once

constexpr const char *VICTORY_PICTURE_FILE = "wongame.bmp";

// Called by update_enemies when the last ship is lost, after kill_player.
void show_game_over();

// Called by show_game_over: adds the aliens' shots still in flight and the
// stars to the back buffer, completing the last picture of the play field.
void complete_last_picture();

// Called by show_game_over: shrinks the back buffer's picture into the
// centre of the visible screen, drawing on the screen only.
void shrink_transition();

// Called by the top-level loop once level ten is cleared. The victory picture
// becomes the back buffer (the old one is released); without a usable picture
// the story is told on black in the same bitmap.
void show_victory();

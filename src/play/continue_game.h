// "Continue Game": the saved game taken back into play, and the level's fixed
// picture drawn afresh when the saved picture is missing.
#pragma once

// Called by "Continue Game": restores the saved fields and the picture, sets
// level_over = 0 and resume_pending = -1. Returns false, changing nothing,
// when "game.sav" is not a whole, valid saved game.
bool load_saved_game();

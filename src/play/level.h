// Setting up a level: formation, ship, ground, bunkers and the caption.
#pragma once

// Called by the main loop before every level it plays (not for a resumed
// game). Returns once the player has pressed a key.
void start_level();

// Draws the two ground corners and the level's bunkers on the back buffer.
void draw_ground();

// The loss of a ship: sound, flash, a second's rest, the panel redrawn.
#pragma once

// Called by update_enemies on a hit or an invasion.
void kill_player();

// The top strip: the score in seven digit places and one icon per spare ship.
#pragma once

// Called whenever score or lives change, and at level start.
void draw_score_panel();

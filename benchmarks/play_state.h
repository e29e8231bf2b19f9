// The heaviest play state the game can reach, built with its own routines,
// kept as a snapshot so every measured frame starts from the same picture.
#pragma once

#include <cstdint>

// Which of the frame's rarer events the next frame meets.
struct FrameEvents {
    bool alien_hit; // the player's shot strikes an alien in this frame
    bool march;     // the formation marches one step in this frame
};

// Starts level nine as the game does (caption, key, starfield), then fills
// the field: eighty aliens' shots in flight, the player's shot, chipped
// bunkers and the score panel in use. Needs the game started (init_system).
void build_worst_case(const FrameEvents &events);

// Puts the game state and the back buffer back to the built snapshot.
void restore_worst_case();

// Back-buffer bytes within the areas one frame erases, reads and draws from
// the snapshot: aliens and ship boxes, shot lines and stars, before and after
// the frame, and the score panel when the score changes.
int64_t bytes_touched_by_frame();

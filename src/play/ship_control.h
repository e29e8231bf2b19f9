// The ship's movement and the hot keys of play: fire, pause, save and quit.
#pragma once

// First step of every play frame.
void handle_input();

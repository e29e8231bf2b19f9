// Putting a finished picture on the screen.
#pragma once

// Copies the whole back buffer to the screen; called after every play frame
// and wherever a screen shows a finished picture.
void present_frame();

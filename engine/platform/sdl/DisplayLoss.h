#pragma once
// The window system's connection lost while the program runs (the X server ended or went away).
// The host's library would end the process at once, from inside an event poll, while the sound
// threads still decode and the settings are unsaved. Watched, the loss is recorded instead: the
// message pump then reports WM_QUIT, the program goes down its own way as at any other quit, and
// the window and context made on the lost display are forgotten rather than closed (closing would
// wait for the gone server's answer). Inside the SDL platform code only.
#include <SDL.h>

namespace qel::platform {

// Starts SDL's video subsystem, once for the life of the process (shut down and started again,
// the host's driver at times fails to come back: "x11 not available"), and watches its display
// from this first connection on: its loss is recorded rather than ending the process, also while
// no window of the game exists yet. A host library without the means to survive the loss is left
// as it is. False when the video cannot start. Main thread.
bool StartVideo();
// True once the watched display was lost.
bool IsDisplayLost();

}  // namespace qel::platform

#pragma once
// The window system's connection lost while the program runs (the X server ended or went away).
// The host's library would end the process at once, from inside an event poll, while the sound
// threads still decode and the settings are unsaved. Watched, the loss is recorded instead: the
// message pump then reports WM_QUIT, the program goes down its own way as at any other quit, and
// the window and context made on the lost display are forgotten rather than closed (closing would
// wait for the gone server's answer). Inside the SDL platform code only.
#include <SDL.h>

namespace qel::platform {

// Watches the display of the window: its loss is recorded rather than ending the process. Once
// per display; a host library without the means to survive the loss is left as it is.
void WatchDisplayOf(SDL_Window* window);
// True once a watched display was lost.
bool IsDisplayLost();

}  // namespace qel::platform

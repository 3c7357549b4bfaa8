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
// no window of the game exists yet. The fault handler that tells the loss inside a call is set
// here too, for the video's life, which is the rest of the process (CutShortCall::WatchFaults). A
// host library without the means to survive the loss is left as it is. False when the video
// cannot start, and once its display is lost: nothing more is asked of it then. Main thread, the
// first call before any other thread starts (the start may fork a helper: GetDisplayNames).
bool StartVideo();
// Runs call() into SDL's video, unless the display is lost: false when it was lost before the
// call, or during it on the main thread, which the loss then cuts short (SDL's handling of what it
// had read, or its wait for a window to show, is not carried on against a server that no longer
// answers). The call may enter the GL driver: the driver does not look at the answers it reads
// from the display, and a loss while it runs makes it read through a missing one; that fault, on
// the main thread on a connection the server has closed, is taken as the loss and cuts the call
// short too (the driver's own state of the display is then left as it is, and the GL is not asked
// again); any other fault goes to the handler there was before the video started (CutShortCall).
// The call must hold nothing that needs undoing when cut short. A wait cut short leaves SDL's
// wake-up armed: an event added to SDL's queue after the loss would send it through a second
// connection, unwatched, whose loss ends the process; none is added then. The loss note is given
// after the call, outside it. True when it ran whole. CallVideoWith is the same for call(data).
bool CallVideoWith(void (*call)(void* data), void* data);
template <typename Call>
bool CallVideo(Call call) {
    return CallVideoWith([](void* data) { (*static_cast<Call*>(data))(); }, &call);
}
// SDL's next event: polled (timeout 0) or waited for up to the timeout; 1 with the event, 0
// without one, also when the display is lost meanwhile (IsDisplayLost then tells). Main thread.
int NextEvent(SDL_Event* event, int timeout_ms);
// True once the watched display was lost. Asked on the main thread outside a call into the video,
// it gives the loss note the first time (a loss found by a call that was not cut short).
bool IsDisplayLost();
// Destroys the window, its property changes taken off first: those its destruction makes come
// after SDL forgot it, and SDL would ask the server about each, which a server ending just then
// never answers. Destroying waits for the window system to hide the window, a wait the display's
// loss ends; on a lost display the window is left as it is (forgotten, not destroyed).
void DestroyWindowQuietly(SDL_Window* window);

}  // namespace qel::platform

#include "engine/platform/sdl/DisplayLoss.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>

namespace qel::platform {

namespace {

std::atomic<bool> display_lost{false};
// The display watched; SDL keeps one for all its windows.
void* watched = nullptr;

// Called by the window system's library when a connection breaks, in place of its own handler,
// which ends the process at once. Returning lets it go on to the display's exit handler: ours
// below for the watched display, the library's own (which ends the process) for any other.
int OnConnectionBroken(Display*) { return 0; }

// Returning makes the library give up on the display: its calls then return without waiting. An
// event wakes a pump that waits for one.
void OnDisplayExit(Display*, void*) {
    display_lost = true;
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
}

}  // namespace

void WatchDisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    if (display == nullptr || display == watched) return;
    // The library SDL loaded; an exit handler needs libX11 1.7 or later.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (x11 == nullptr) return;
    using ConnectionHandler = int (*)(Display*);
    using SetConnectionHandler = ConnectionHandler (*)(ConnectionHandler);
    using ExitHandler = void (*)(Display*, void*);
    using SetExitHandler = void (*)(Display*, ExitHandler, void*);
    auto set_connection = reinterpret_cast<SetConnectionHandler>(dlsym(x11, "XSetIOErrorHandler"));
    auto set_exit = reinterpret_cast<SetExitHandler>(dlsym(x11, "XSetIOErrorExitHandler"));
    if (set_connection != nullptr && set_exit != nullptr) {
        set_connection(&OnConnectionBroken);
        set_exit(display, &OnDisplayExit, nullptr);
        watched = display;
    }
    dlclose(x11);
}

bool IsDisplayLost() { return display_lost; }

}  // namespace qel::platform

#include "engine/platform/sdl/DisplayLoss.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>

namespace qel::platform {

namespace {

std::atomic<bool> display_lost{false};

// Called by the window system's library when a connection breaks, in place of its own handler,
// which ends the process at once. Returning lets it go on to the display's exit handler: ours
// below for the watched display, the library's own (which ends the process) for any other.
int OnConnectionBroken(Display*) { return 0; }

// Returning makes the library give up on the display: its calls then return without waiting.
// Nothing of SDL is called from here: an event pushed while a wait is under way wakes it through
// the display, and a second broken call inside this one ends the process after all. The waits
// look at the loss each time their timeout ends.
void OnDisplayExit(Display*, void*) { display_lost = true; }

// SDL keeps one connection for all its windows and names it only through a window: a hidden one,
// never shown, tells it and goes.
void WatchDisplay() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    if (probe == nullptr) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const bool x11 = SDL_GetWindowWMInfo(probe, &info) && info.subsystem == SDL_SYSWM_X11;
    Display* display = x11 ? info.info.x11.display : nullptr;
    SDL_DestroyWindow(probe);
    if (display == nullptr) return;
    // The library SDL loaded; an exit handler needs libX11 1.7 or later.
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return;
    using ConnectionHandler = int (*)(Display*);
    using SetConnectionHandler = ConnectionHandler (*)(ConnectionHandler);
    using ExitHandler = void (*)(Display*, void*);
    using SetExitHandler = void (*)(Display*, ExitHandler, void*);
    auto set_connection = reinterpret_cast<SetConnectionHandler>(dlsym(library, "XSetIOErrorHandler"));
    auto set_exit = reinterpret_cast<SetExitHandler>(dlsym(library, "XSetIOErrorExitHandler"));
    if (set_connection != nullptr && set_exit != nullptr) {
        set_connection(&OnConnectionBroken);
        set_exit(display, &OnDisplayExit, nullptr);
    }
    dlclose(library);
}

}  // namespace

// The video is not shut down at exit either: that would unload the window system's libraries
// before the leak checker of the sanitizer build can name the ones their leaks come from.
bool StartVideo() {
    static bool started = false;
    if (started) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    started = true;
    WatchDisplay();
    return true;
}

bool IsDisplayLost() { return display_lost; }

}  // namespace qel::platform

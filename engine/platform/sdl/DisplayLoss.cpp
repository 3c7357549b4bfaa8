#include "engine/platform/sdl/DisplayLoss.h"
// Before the window system's headers, whose macros take some of its names.
#include "engine/platform/GLWindow.h"
#include "engine/platform/sdl/CutShortCall.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>

#include <atomic>
#include <thread>

namespace qel::platform {

namespace {

std::atomic<bool> display_lost{false};
std::atomic<void (*)()> loss_note{nullptr};
// Set once the loss note was given.
std::atomic<bool> loss_told{false};
std::thread::id video_thread;
// The watched display's connection, for the GL driver's fault below.
int display_socket = -1;

// Called by the window system's library when a connection breaks, in place of its own handler,
// which ends the process at once. Returning lets it go on to the display's exit handler: ours
// below for the watched display, the library's own (which ends the process) for any other.
int OnConnectionBroken(Display*) { return 0; }

// Returning makes the library give up on the display: its calls then return without waiting.
// SDL does not expect that inside the handling of an event it has read (a focus change, a
// property's end), and goes on with the answers it never got, or waits for ever for a window to
// show; so where the loss comes inside a call that can be cut short (CallVideo), it is cut short
// here, and SDL is not asked about the display again. The loss is told after that call, outside
// the library (TellLoss).
// Nothing of SDL is called from here: an event pushed while a wait is under way wakes it through
// the display, and a second broken call inside this one ends the process after all. The waits
// look at the loss each time their timeout ends.
void OnDisplayExit(Display*, void*) {
    display_lost = true;
    CutShortCall::CutShortHere();
}

// True when the server has closed its end of the watched connection. Async-signal-safe.
bool IsSocketClosed() {
    if (display_socket < 0) return false;
    pollfd watched{display_socket, POLLRDHUP, 0};
    return poll(&watched, 1, 0) == 1 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// The loss note, once, on the video thread outside any call into the video: whatever the note
// does (a log line takes the log's lock) is not cut short by a fault taken for the loss.
void TellLoss() {
    if (!display_lost || std::this_thread::get_id() != video_thread || CutShortCall::IsRunningHere()) return;
    if (loss_told.exchange(true)) return;
    if (void (*note)() = loss_note.load()) note();
}

// The library's calls that take the events of a window off, found once the display is watched.
using GetAttributes = Status (*)(Display*, Window, XWindowAttributes*);
using SelectInput = int (*)(Display*, Window, long);
GetAttributes get_attributes = nullptr;
SelectInput select_input = nullptr;

// SDL asks for the property changes of the root window and of its own windows; for a change on a
// window it does not know (the root, or one of its windows already destroyed) it asks the server
// the property's name and reads the answer unchecked. A server that ends after sending such a
// change never answers, and SDL reads through the missing name. The game needs none of those
// changes (SDL only looks for a new colour profile on the root), so the root's come no more.
void IgnoreRootProperties(Display* display) {
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    if (get_attributes(display, root, &attributes) == 0) return;
    if ((attributes.your_event_mask & PropertyChangeMask) == 0) return;
    select_input(display, root, attributes.your_event_mask & ~PropertyChangeMask);
}

// SDL keeps one connection for all its windows and names it only through a window: a hidden one,
// never shown, tells it and goes.
void WatchDisplay() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    if (probe == nullptr) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const bool x11 = SDL_GetWindowWMInfo(probe, &info) && info.subsystem == SDL_SYSWM_X11;
    Display* display = x11 ? info.info.x11.display : nullptr;
    if (display != nullptr) display_socket = ConnectionNumber(display);
    // The library SDL loaded, kept open while SDL holds it; an exit handler needs libX11 1.7 or
    // later.
    void* library = display != nullptr ? dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD) : nullptr;
    using ConnectionHandler = int (*)(Display*);
    using SetConnectionHandler = ConnectionHandler (*)(ConnectionHandler);
    using ExitHandler = void (*)(Display*, void*);
    using SetExitHandler = void (*)(Display*, ExitHandler, void*);
    auto set_connection =
        reinterpret_cast<SetConnectionHandler>(library != nullptr ? dlsym(library, "XSetIOErrorHandler") : nullptr);
    auto set_exit =
        reinterpret_cast<SetExitHandler>(library != nullptr ? dlsym(library, "XSetIOErrorExitHandler") : nullptr);
    if (set_connection != nullptr && set_exit != nullptr) {
        set_connection(&OnConnectionBroken);
        set_exit(display, &OnDisplayExit, nullptr);
        auto get = reinterpret_cast<GetAttributes>(dlsym(library, "XGetWindowAttributes"));
        auto select = reinterpret_cast<SelectInput>(dlsym(library, "XSelectInput"));
        if (get != nullptr && select != nullptr) {
            get_attributes = get;
            select_input = select;
            IgnoreRootProperties(display);
        }
    }
    DestroyWindowQuietly(probe);
}

}  // namespace

// The video is not shut down at exit either: that would unload the window system's libraries
// before the leak checker of the sanitizer build can name the ones their leaks come from.
bool StartVideo() {
    static bool started = false;
    if (started) return !display_lost;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    started = true;
    video_thread = std::this_thread::get_id();
    CutShortCall::WatchFaults(&IsSocketClosed);
    WatchDisplay();
    return !display_lost;
}

// The GL driver reads the answers of its own requests on the display unchecked: after the loss
// it reads through the one that never came. A fault on the video thread inside a call, on a
// connection the server has closed, is that loss, and cuts the call short too; any other fault
// goes on to the handler there was before.
bool CallVideoWith(void (*call)(void* data), void* data) {
    if (display_lost) {
        TellLoss();
        return false;
    }
    if (std::this_thread::get_id() != video_thread) {
        call(data);  // no display of this thread's to lose
        return true;
    }
    if (!CutShortCall::Run([&] { call(data); })) display_lost = true;
    TellLoss();
    return !display_lost;
}

int NextEvent(SDL_Event* event, int timeout_ms) {
    int taken = 0;
    const auto take = [&] { taken = timeout_ms > 0 ? SDL_WaitEventTimeout(event, timeout_ms) : SDL_PollEvent(event); };
    return CallVideo(take) ? taken : 0;
}

bool IsDisplayLost() {
    TellLoss();
    return display_lost;
}

void SetDisplayLossNote(void (*note)()) { loss_note = note; }

void DestroyWindowQuietly(SDL_Window* window) {
    if (window == nullptr) return;
    CallVideo([window] {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (select_input != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
            // The rest of its events stay: SDL waits for the one that tells the window is hidden.
            XWindowAttributes attributes{};
            if (get_attributes(info.info.x11.display, info.info.x11.window, &attributes) != 0) {
                select_input(info.info.x11.display, info.info.x11.window,
                             attributes.your_event_mask & ~PropertyChangeMask);
            }
        }
        SDL_DestroyWindow(window);
    });
}

}  // namespace qel::platform

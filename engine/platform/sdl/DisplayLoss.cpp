#include "engine/platform/sdl/DisplayLoss.h"
// Before the window system's headers, whose macros take some of its names.
#include "engine/platform/GLWindow.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>

#include <atomic>
#include <csetjmp>
#include <thread>

namespace qel::platform {

namespace {

std::atomic<bool> display_lost{false};
std::atomic<void (*)()> loss_note{nullptr};

// Called by the window system's library when a connection breaks, in place of its own handler,
// which ends the process at once. Returning lets it go on to the display's exit handler: ours
// below for the watched display, the library's own (which ends the process) for any other.
int OnConnectionBroken(Display*) { return 0; }

// Set while the main thread is inside a call of SDL's that the loss cuts short (CallVideo).
sigjmp_buf* cut_short = nullptr;
std::thread::id video_thread;
// The watched display's connection, for the GL driver's fault below.
int display_socket = -1;

// Returning makes the library give up on the display: its calls then return without waiting.
// SDL does not expect that inside the handling of an event it has read (a focus change, a
// property's end), and goes on with the answers it never got, or waits for ever for a window to
// show; so where the loss comes inside a call that can be cut short, it is cut short here, and
// SDL is not asked about the display again.
// Nothing of SDL is called from here: an event pushed while a wait is under way wakes it through
// the display, and a second broken call inside this one ends the process after all. The waits
// look at the loss each time their timeout ends.
void OnDisplayExit(Display*, void*) {
    // The library's own message is replaced: the note takes its place.
    if (!display_lost.exchange(true)) {
        if (void (*note)() = loss_note.load()) note();
    }
    if (cut_short == nullptr || std::this_thread::get_id() != video_thread) return;
    sigjmp_buf* back = cut_short;
    cut_short = nullptr;
    siglongjmp(*back, 1);
}

// True when the server has closed its end of the watched connection.
bool IsSocketClosed() {
    if (display_socket < 0) return false;
    pollfd watched{display_socket, POLLRDHUP, 0};
    return poll(&watched, 1, 0) == 1 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// The GL driver reads the answers of its own requests on the display unchecked: after the loss
// it reads through the one that never came. A fault on the main thread inside a call that enters
// the driver, on a connection the server has closed, is that loss, and cuts the call short; any
// other fault goes on to the handler there was before (it comes again once this one is gone).
struct sigaction fault_before;
sigjmp_buf* driver_cut_short = nullptr;

void OnFault(int, siginfo_t*, void*) {
    if (driver_cut_short != nullptr && std::this_thread::get_id() == video_thread && IsSocketClosed()) {
        sigjmp_buf* back = driver_cut_short;
        driver_cut_short = nullptr;
        siglongjmp(*back, 2);
    }
    sigaction(SIGSEGV, &fault_before, nullptr);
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
    WatchDisplay();
    return !display_lost;
}

// Between the jump's setting and the call's return only the call's own frames lie (SDL's and the
// window system's; a call passed here holds nothing that needs undoing), and nothing of this one
// changes after the setting: the jump back leaves nothing undone here.
bool CallVideo(void (*call)(void* data), void* data) {
    if (display_lost) return false;
    if (std::this_thread::get_id() != video_thread) {
        call(data);  // no display of this thread's to lose
        return true;
    }
    sigjmp_buf back;
    if (sigsetjmp(back, 0) != 0) return false;
    cut_short = &back;
    call(data);
    cut_short = nullptr;
    return true;
}

bool CallVideoDriver(void (*call)(void* data), void* data) {
    if (display_lost) return false;
    if (std::this_thread::get_id() != video_thread) return CallVideo(call, data);
    struct sigaction on_fault {};
    on_fault.sa_sigaction = &OnFault;
    on_fault.sa_flags = SA_SIGINFO;
    sigemptyset(&on_fault.sa_mask);
    if (sigaction(SIGSEGV, &on_fault, &fault_before) != 0) return CallVideo(call, data);
    sigjmp_buf back;
    const bool faulted = sigsetjmp(back, 1) != 0;
    bool ran = false;
    if (!faulted) {
        driver_cut_short = &back;
        ran = CallVideo(call, data);
    }
    driver_cut_short = nullptr;
    cut_short = nullptr;
    sigaction(SIGSEGV, &fault_before, nullptr);
    if (faulted && !display_lost.exchange(true)) {
        if (void (*note)() = loss_note.load()) note();
    }
    return ran;
}

int NextEvent(SDL_Event* event, int timeout_ms) {
    struct Taking {
        SDL_Event* event;
        int timeout_ms;
        int taken;
    } taking{event, timeout_ms, 0};
    auto take = [](void* data) {
        auto* t = static_cast<Taking*>(data);
        t->taken = t->timeout_ms > 0 ? SDL_WaitEventTimeout(t->event, t->timeout_ms) : SDL_PollEvent(t->event);
    };
    return CallVideo(take, &taking) ? taking.taken : 0;
}

bool IsDisplayLost() { return display_lost; }

void SetDisplayLossNote(void (*note)()) { loss_note = note; }

void DestroyWindowQuietly(SDL_Window* window) {
    if (window == nullptr) return;
    auto destroy = [](void* data) {
        auto* doomed = static_cast<SDL_Window*>(data);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (select_input != nullptr && SDL_GetWindowWMInfo(doomed, &info) && info.subsystem == SDL_SYSWM_X11) {
            // The rest of its events stay: SDL waits for the one that tells the window is hidden.
            XWindowAttributes attributes{};
            if (get_attributes(info.info.x11.display, info.info.x11.window, &attributes) != 0) {
                select_input(info.info.x11.display, info.info.x11.window,
                             attributes.your_event_mask & ~PropertyChangeMask);
            }
        }
        SDL_DestroyWindow(doomed);
    };
    CallVideo(destroy, window);
}

}  // namespace qel::platform

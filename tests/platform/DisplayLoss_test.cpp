// The display's loss cuts a call into the video short, and only the loss: each case runs in a
// child process on an X server of its own, which the test stops under it. A fault inside a call
// while the display is there (a plain fault, a fault sent, a stack overflow) reaches the handler
// there was before, as the system delivers it without the video's handler (each kind of handler
// before, also for a fault on a thread with no call); a fault on a connection the server has
// closed, or the library's own report of the loss, cuts the call short and marks the display
// lost; the loss note comes once, as the call that found the loss returns; each of the window's
// calls into the driver that asks the display finds the loss itself and returns. The fault
// handler is set once as the video starts: calls leave it, and a handler set after it stays;
// another thread's fault during a call goes to the handler before and leaves the call its own
// way back.
#include "engine/platform/sdl/DisplayLoss.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <thread>

#include "engine/platform/GLWindow.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/sdl/CutShortCall.h"
#include "support/OwnXServer.h"

namespace qel::platform {
namespace {

// The child's exit codes.
constexpr int kHandlerBefore = 42;  // the handler set before the call took the fault
constexpr int kCutShort = 10;       // the call was cut short and the display marked lost
constexpr int kRanWhole = 11;
constexpr int kNoteWrong = 12;      // the loss note came other than once, as the call returned
constexpr int kNoStart = 13;
constexpr int kHandlerChanged = 14;  // the process's fault handler is not the one expected
constexpr int kFaultsWrong = 15;     // the handler before took other faults than another thread's

void OnFaultBefore(int) { _exit(kHandlerBefore); }

// The handler a program had before its calls into the video (a crash reporter); on the alternate
// stack, which the program leaves to whoever has one.
void SetHandlerBefore() {
    struct sigaction before {};
    before.sa_handler = &OnFaultBefore;
    before.sa_flags = SA_ONSTACK;
    sigemptyset(&before.sa_mask);
    sigaction(SIGSEGV, &before, nullptr);
}

// The process's fault handler now.
void* FaultHandler() {
    struct sigaction now {};
    if (sigaction(SIGSEGV, nullptr, &now) != 0) return nullptr;
    return (now.sa_flags & SA_SIGINFO) != 0 ? reinterpret_cast<void*>(now.sa_sigaction)
                                             : reinterpret_cast<void*>(now.sa_handler);
}

// A page that cannot be touched: a fault without undefined behaviour before it.
int* Untouchable() {
    return static_cast<int*>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
}

void Touch(int* page) {
    int* volatile at = page;
    *at = 1;
}

void Fault() {
    static int* const page = Untouchable();
    Touch(page);
}

void SendFault() { raise(SIGSEGV); }

volatile int depth_limit = -1;

int Deeper(int depth) {
    volatile char room[512];
    room[0] = static_cast<char>(depth);
    if (depth == depth_limit) return 0;
    return Deeper(depth + 1) + room[0];
}

void OverflowTheStack() { Deeper(0); }

// What the loss note saw.
int notes = 0;
bool note_inside = false;

void RecordingNote() {
    ++notes;
    if (CutShortCall::IsRunningHere()) note_inside = true;
}

void FaultingNote() {
    ++notes;
    Fault();
}

// Whether the note came once, outside the call.
bool NotedOnceAfter() { return notes == 1 && !note_inside; }

// How a child ended: its exit code, or the signal that ended it.
struct End {
    int code = -1;
    int signal = 0;
};

// Runs body in a child process whose DISPLAY is the server's. The body's lose() stops the server
// and returns once its connections are closed. A child that hangs is killed after a minute.
End RunInChild(kestrin_test::OwnXServer& server, const std::function<int(const std::function<void()>& lose)>& body) {
    int ask[2], told[2];
    if (pipe(ask) != 0 || pipe(told) != 0) return End{};
    const pid_t child = fork();
    if (child == 0) {
        close(ask[0]);
        close(told[1]);
        setenv("DISPLAY", server.Display().c_str(), 1);
        // A request written to the closed connection must not end the child.
        signal(SIGPIPE, SIG_IGN);
        auto lose = [&] {
            char byte = 1;
            if (write(ask[1], &byte, 1) != 1 || read(told[0], &byte, 1) != 1) _exit(kNoStart);
        };
        _exit(body(lose));
    }
    close(ask[1]);
    close(told[0]);
    pollfd asked{ask[0], POLLIN, 0};
    char byte = 0;
    if (poll(&asked, 1, 60000) == 1 && read(ask[0], &byte, 1) == 1) {
        server.Stop();
        if (write(told[1], &byte, 1) != 1) kill(child, SIGKILL);
    }
    close(ask[0]);
    close(told[1]);
    End end;
    for (int wait = 0; wait < 6000; ++wait) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            if (WIFEXITED(status)) end.code = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
            return end;
        }
        usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return end;  // hung
}

TEST(DisplayLoss, AFaultWithTheDisplayThereReachesTheHandlerBefore) {
    struct Case {
        const char* what;
        void (*call)();
        bool handler_before;
        End end;
    };
    const Case cases[] = {
        {"a fault", &Fault, true, End{kHandlerBefore, 0}},
        {"a fault sent to the process", &SendFault, true, End{kHandlerBefore, 0}},
        {"a stack overflow", &OverflowTheStack, true, End{kHandlerBefore, 0}},
        {"a fault without a handler before", &Fault, false, End{-1, SIGSEGV}},
        {"a fault sent without a handler before", &SendFault, false, End{-1, SIGSEGV}},
        // Outside any call, after the video started.
        {"a fault outside a call", nullptr, true, End{kHandlerBefore, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kestrin_test::OwnXServer server;
        ASSERT_FALSE(server.Display().empty());
        const End end = RunInChild(server, [&](const std::function<void()>&) {
            if (c.handler_before) {
                SetHandlerBefore();
            } else {
                signal(SIGSEGV, SIG_DFL);
            }
            if (!StartVideo()) return kNoStart;
            if (c.call == nullptr) {
                Fault();
                return kRanWhole;
            }
            return CallVideo(c.call) ? kRanWhole : kCutShort;
        });
        EXPECT_EQ(end.code, c.end.code);
        EXPECT_EQ(end.signal, c.end.signal);
    }
}

// What the handler before saw of the faults it was given, kept where the test sees it after the
// child's end.
struct Seen {
    std::atomic<int> runs{0};
    std::atomic<std::uint64_t> blocked{0};  // inside its first run: bit n - 1 for signal n
};
Seen* seen = nullptr;
// A handler before that goes on returning into a fault the processor makes again gives up here.
constexpr int kRunsGivenUp = 3;
constexpr int kKeptRunning = 16;

void SeeFault() {
    if (seen->runs.fetch_add(1) == 0) {
        sigset_t now;
        pthread_sigmask(SIG_BLOCK, nullptr, &now);
        std::uint64_t bits = 0;
        for (int signal = 1; signal <= 64; ++signal) {
            if (sigismember(&now, signal) == 1) bits |= std::uint64_t(1) << (signal - 1);
        }
        seen->blocked = bits;
    }
    if (seen->runs == kRunsGivenUp) _exit(kKeptRunning);
}

void OnFaultSeen(int) { SeeFault(); }
void OnFaultSeenWithInfo(int, siginfo_t*, void*) { SeeFault(); }

void SendFaultTwice() {
    raise(SIGSEGV);
    raise(SIGSEGV);
}

// How a fault was delivered: how the child ended, how often the handler before ran, and what it
// had blocked.
struct Delivery {
    End end;
    int runs = 0;
    std::uint64_t blocked = 0;
};

bool operator==(const Delivery& a, const Delivery& b) {
    return a.end.code == b.end.code && a.end.signal == b.end.signal && a.runs == b.runs && a.blocked == b.blocked;
}

std::ostream& operator<<(std::ostream& out, const Delivery& d) {
    return out << "exit code " << d.end.code << ", signal " << d.end.signal << ", " << d.runs
               << " runs of the handler before, blocked in it 0x" << std::hex << d.blocked << std::dec;
}

// A fault the video's handler does not take reaches the handler set before the video started as
// the system delivers it where the video never set one: each kind of handler before, for a fault
// the processor makes and one sent, inside a call on the video thread (the display there) and on
// a thread with no call armed.
TEST(DisplayLoss, AFaultReachesTheHandlerBeforeAsTheSystemDeliversIt) {
    struct Shape {
        const char* what;
        void (*handler)(int);                      // or SIG_DFL, SIG_IGN
        void (*with_info)(int, siginfo_t*, void*);  // in place of handler, SA_SIGINFO added
        unsigned flags;
        bool masks_another;  // its mask holds SIGUSR1
    };
    const Shape shapes[] = {
        {"sa_handler", &OnFaultSeen, nullptr, 0, false},
        {"sa_handler, SA_RESETHAND", &OnFaultSeen, nullptr, SA_RESETHAND, false},
        {"sa_handler, SA_NODEFER", &OnFaultSeen, nullptr, SA_NODEFER, false},
        {"sa_handler, a mask", &OnFaultSeen, nullptr, 0, true},
        {"sa_sigaction", nullptr, &OnFaultSeenWithInfo, 0, false},
        {"sa_sigaction, SA_RESETHAND", nullptr, &OnFaultSeenWithInfo, SA_RESETHAND, false},
        {"sa_sigaction, SA_NODEFER", nullptr, &OnFaultSeenWithInfo, SA_NODEFER, false},
        {"sa_sigaction, a mask", nullptr, &OnFaultSeenWithInfo, 0, true},
        {"sa_sigaction, SA_RESETHAND, SA_NODEFER, a mask", nullptr, &OnFaultSeenWithInfo, SA_RESETHAND | SA_NODEFER,
         true},
        {"SIG_DFL", SIG_DFL, nullptr, 0, false},
        {"SIG_DFL, SA_SIGINFO", SIG_DFL, nullptr, SA_SIGINFO, false},
        {"SIG_IGN", SIG_IGN, nullptr, 0, false},
        {"SIG_IGN, SA_SIGINFO", SIG_IGN, nullptr, SA_SIGINFO, false},
    };
    struct Making {
        const char* what;
        void (*make)();
    };
    const Making faults[] = {{"a fault of the processor", &Fault}, {"a fault sent twice", &SendFaultTwice}};
    struct Place {
        const char* what;
        int (*run)(void (*fault)());  // the child's exit code where the fault let it go on
    };
    const Place places[] = {
        {"inside a call on the video thread", [](void (*fault)()) { return CallVideo(fault) ? kRanWhole : kCutShort; }},
        {"on a thread with no call armed",
         [](void (*fault)()) {
             std::thread(fault).join();
             return kRanWhole;
         }},
    };
    // Shared with the children.
    void* shared = mmap(nullptr, sizeof(Seen), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    seen = new (shared) Seen;
    // One server for all the children, each connecting as the one before leaves.
    kestrin_test::OwnXServer server(true);
    ASSERT_FALSE(server.Display().empty());
    // The video's handler set over the handler before, or that one put back after the video's start.
    const auto deliver = [&](const Shape& shape, const Making& fault, const Place& place, bool ours) {
        seen->runs = 0;
        seen->blocked = 0;
        Delivery delivery;
        delivery.end = RunInChild(server, [&](const std::function<void()>&) {
            struct sigaction before {};
            if (shape.with_info != nullptr) {
                before.sa_sigaction = shape.with_info;
                before.sa_flags = SA_SIGINFO;
            } else {
                before.sa_handler = shape.handler;
            }
            before.sa_flags |= static_cast<int>(shape.flags);
            sigemptyset(&before.sa_mask);
            if (shape.masks_another) sigaddset(&before.sa_mask, SIGUSR1);
            sigaction(SIGSEGV, &before, nullptr);
            if (!StartVideo()) return kNoStart;
            if (!ours) sigaction(SIGSEGV, &before, nullptr);
            return place.run(fault.make);
        });
        delivery.runs = seen->runs;
        delivery.blocked = seen->blocked;
        return delivery;
    };
    for (const Shape& shape : shapes) {
        for (const Making& fault : faults) {
            for (const Place& place : places) {
                SCOPED_TRACE(std::string(shape.what) + ", " + fault.what + ", " + place.what);
                const Delivery by_system = deliver(shape, fault, place, false);
                ASSERT_NE(by_system.end.code, kNoStart);
                EXPECT_EQ(deliver(shape, fault, place, true), by_system);
            }
        }
    }
    munmap(shared, sizeof(Seen));
}

// The handler the video's start sets is the process's from then on: a call neither sets nor takes
// off a handler, and one set by another (a library inside a call, or the program between calls)
// stays as it was set.
TEST(DisplayLoss, TheFaultHandlerIsSetOnceAsTheVideoStarts) {
    struct Case {
        const char* what;
        // Runs after the video's start, whose handler is watching: true when the process has the
        // handler the case expects at its end.
        bool (*run)(void* watching);
    };
    const Case cases[] = {
        {"calls and waits",
         [](void* watching) {
             void* inside = nullptr;
             SDL_Event event;
             CallVideo([&] { inside = FaultHandler(); });
             NextEvent(&event, 0);
             NextEvent(&event, 20);
             return watching != reinterpret_cast<void*>(SIG_DFL) && inside == watching && FaultHandler() == watching;
         }},
        {"a handler set inside a call",
         [](void*) {
             CallVideo([] { SetHandlerBefore(); });
             return FaultHandler() == reinterpret_cast<void*>(&OnFaultBefore);
         }},
        {"a handler set between calls",
         [](void*) {
             SetHandlerBefore();
             SDL_Event event;
             NextEvent(&event, 20);
             return FaultHandler() == reinterpret_cast<void*>(&OnFaultBefore);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kestrin_test::OwnXServer server;
        ASSERT_FALSE(server.Display().empty());
        const End end = RunInChild(server, [&](const std::function<void()>&) {
            signal(SIGSEGV, SIG_DFL);
            if (!StartVideo()) return kNoStart;
            return c.run(FaultHandler()) ? kRanWhole : kHandlerChanged;
        });
        EXPECT_EQ(end.code, kRanWhole);
        EXPECT_EQ(end.signal, 0);
    }
}

// The faults another thread made, each taken by the handler before, which makes the page
// touchable and lets the thread go on.
std::atomic<int> faults_before{0};

void OnRecoverableFault(int, siginfo_t* info, void*) {
    ++faults_before;
    const auto page = reinterpret_cast<std::uintptr_t>(info->si_addr) & ~std::uintptr_t(4095);
    mprotect(reinterpret_cast<void*>(page), 4096, PROT_READ | PROT_WRITE);
}

// Another thread faults while the main thread's call runs, on a connection the server has closed:
// that fault is not the call's, and goes to the handler before; the call's own fault after it is
// still the loss, and cuts the call short; the process's handler is the video's throughout.
TEST(DisplayLoss, AnotherThreadsFaultDuringACallIsNotTheCalls) {
    kestrin_test::OwnXServer server;
    ASSERT_FALSE(server.Display().empty());
    const End end = RunInChild(server, [](const std::function<void()>& lose) {
        struct sigaction before {};
        before.sa_sigaction = &OnRecoverableFault;
        before.sa_flags = SA_SIGINFO;
        sigemptyset(&before.sa_mask);
        sigaction(SIGSEGV, &before, nullptr);
        SetDisplayLossNote(&RecordingNote);
        if (!StartVideo()) return kNoStart;
        void* const watching = FaultHandler();
        int* const theirs = Untouchable();
        const bool whole = CallVideo([&] {
            lose();
            std::thread([theirs] { Touch(theirs); }).join();
            Fault();
        });
        if (faults_before != 1) return kFaultsWrong;
        if (FaultHandler() != watching) return kHandlerChanged;
        if (whole || !IsDisplayLost()) return kRanWhole;
        return NotedOnceAfter() ? kCutShort : kNoteWrong;
    });
    EXPECT_EQ(end.code, kCutShort);
    EXPECT_EQ(end.signal, 0);
}

// The first call after the loss that asks the display finds it: it is cut short, the display is
// marked lost and the note given as the call returns, before anything else asks; the process's
// handler is still the video's; nothing more is asked of the display after.
TEST(DisplayLoss, TheLossCutsTheCallShortAndIsNotedAfterIt) {
    struct Case {
        const char* what;
        std::function<bool()> call;  // true when it ran whole (a call without a result: false)
        void (*before)();            // before the loss (null: nothing)
    };
    static SDL_Window* doomed = nullptr;
    const Case cases[] = {
        // The GL driver reads through an answer that never came.
        {"a fault on the closed connection", [] { return CallVideo(&Fault); }, nullptr},
        // The library finds the connection closed and calls the display's exit handler.
        {"the library finds the loss",
         [] {
             SDL_Event event;
             return NextEvent(&event, 0) != 0;
         },
         nullptr},
        {"a wait finds the loss",
         [] {
             SDL_Event event;
             return NextEvent(&event, 250) != 0;
         },
         nullptr},
        {"the window's making finds the loss",
         [] {
             GLWindow window;
             const bool opened = window.Open(u"lost", 64, 48, WindowStyle{}, PixelFormatRequest{});
             return opened || window.ErrorText() != u"the display was lost";
         },
         nullptr},
        {"a window's destroying finds the loss",
         [] {
             DestroyWindowQuietly(doomed);
             return false;
         },
         [] { doomed = SDL_CreateWindow("doomed", 0, 0, 16, 16, SDL_WINDOW_HIDDEN); }},
        {"a message box's making finds the loss",
         [] {
             unsetenv("KESTRIN_NO_MESSAGE_BOX");
             return ShowErrorMessageBox(u"lost", u"the display is gone");
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kestrin_test::OwnXServer server;
        ASSERT_FALSE(server.Display().empty());
        const End end = RunInChild(server, [&](const std::function<void()>& lose) {
            SetHandlerBefore();
            SetDisplayLossNote(&RecordingNote);
            if (!StartVideo()) return kNoStart;
            void* const watching = FaultHandler();
            if (c.before != nullptr) c.before();
            lose();
            const bool whole = c.call();
            const int told = notes;
            if (whole || !IsDisplayLost()) return kRanWhole;
            if (told != 1 || !NotedOnceAfter()) return kNoteWrong;
            if (FaultHandler() != watching) return kHandlerChanged;
            // Nothing more is asked of the lost display, and the note is not given again.
            if (CallVideo(&Fault) || notes != 1) return kNoteWrong;
            return kCutShort;
        });
        EXPECT_EQ(end.code, kCutShort);
        EXPECT_EQ(end.signal, 0);
    }
}

// The note runs outside the call: a fault there is a crash of the program's own, not the loss.
TEST(DisplayLoss, AFaultInTheLossNoteReachesTheHandlerBefore) {
    kestrin_test::OwnXServer server;
    ASSERT_FALSE(server.Display().empty());
    const End end = RunInChild(server, [](const std::function<void()>& lose) {
        SetHandlerBefore();
        SetDisplayLossNote(&FaultingNote);
        if (!StartVideo()) return kNoStart;
        lose();
        GLWindow window;
        window.Open(u"lost", 64, 48, WindowStyle{}, PixelFormatRequest{});
        return kCutShort;
    });
    EXPECT_EQ(end.code, kHandlerBefore);
}

// The window is made and its first frame drawn; then the display goes. A call that asks the
// display finds the loss itself, the first time: it returns, its result (where it has one) tells
// of the loss, the display is marked lost and the note given as the call returns. The driver
// answers a few calls from what it holds, without asking the display: the loss is then found by
// the next poll, and those calls return too.
TEST(DisplayLoss, TheWindowsCallsIntoTheDriverReturnAfterTheLoss) {
    struct Case {
        const char* what;
        bool asks_display;
        // True when its result tells of the loss (a call without a result: true).
        bool (*call)(GLWindow& window);
        // Before the loss: what the call needs to have to do (null: nothing).
        void (*prepare)(GLWindow& window, GLWindow& other);
    };
    const Case cases[] = {
        {"making the context current after another's", true,
         [](GLWindow& window) { return !window.MakeCurrent() && window.ErrorText() == u"the display was lost"; },
         [](GLWindow&, GLWindow& other) { other.Open(u"other", 32, 32, WindowStyle{}, PixelFormatRequest{}); }},
        {"showing a frame", true,
         [](GLWindow& window) {
             window.SwapBuffers();
             return true;
         },
         nullptr},
        {"showing a part", true,
         [](GLWindow& window) {
             window.ShowPart(0, 0, 8, 8);
             return true;
         },
         nullptr},
        {"a call of the caller's", true, [](GLWindow& window) { return !window.CallDriver([] { Fault(); }); },
         nullptr},
        {"showing the window", true,
         [](GLWindow& window) {
             window.Show();
             return true;
         },
         nullptr},
        {"hiding the window", true,
         [](GLWindow& window) {
             window.Hide();
             return true;
         },
         [](GLWindow& window, GLWindow&) { window.Show(); }},
        {"making the context current again", false, [](GLWindow& window) { return window.MakeCurrent(); }, nullptr},
        {"setting the swap interval", false, [](GLWindow& window) { return window.SetSwapInterval(1); }, nullptr},
        {"the extension words", false,
         [](GLWindow& window) { return window.GetWindowSystemExtensions() != nullptr; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kestrin_test::OwnXServer server;
        ASSERT_FALSE(server.Display().empty());
        const End end = RunInChild(server, [&](const std::function<void()>& lose) {
            SetHandlerBefore();
            SetDisplayLossNote(&RecordingNote);
            GLWindow window, other;
            if (!window.Open(u"first frame", 64, 48, WindowStyle{}, PixelFormatRequest{})) return kNoStart;
            window.CanShowPart();
            glClear(GL_COLOR_BUFFER_BIT);
            window.SwapBuffers();
            glFinish();
            if (c.prepare != nullptr) c.prepare(window, other);
            lose();
            if (c.asks_display) {
                const bool result_tells = c.call(window);
                const int told = notes;
                if (!IsDisplayLost()) return kRanWhole;
                if (told != 1 || !result_tells) return kNoteWrong;
            } else {
                for (int again = 0; again < 3 && !IsDisplayLost(); ++again) {
                    c.call(window);
                    if (!IsDisplayLost()) {
                        SDL_Event event;
                        NextEvent(&event, 0);
                    }
                }
                if (!IsDisplayLost()) return kRanWhole;
            }
            c.call(window);  // nothing more reaches the display
            return NotedOnceAfter() ? kCutShort : kNoteWrong;
        });
        EXPECT_EQ(end.code, kCutShort);
        EXPECT_EQ(end.signal, 0);
    }
}

}  // namespace
}  // namespace qel::platform

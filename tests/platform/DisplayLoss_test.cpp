// The display's loss cuts a call into the video short, and only the loss: each case runs in a
// child process on an X server of its own, which the test stops under it. A fault inside a call
// while the display is there (a plain fault, a fault sent, a stack overflow) reaches the handler
// there was before; a fault on a connection the server has closed, or the library's own report
// of the loss, cuts the call short and marks the display lost; the loss note comes once, after
// the call, with the handler before back in place; and the window's calls into the GL driver
// after the loss return.
#include "engine/platform/sdl/DisplayLoss.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "engine/platform/GLWindow.h"
#include "engine/platform/sdl/CutShortCall.h"
#include "support/OwnXServer.h"

namespace qel::platform {
namespace {

// The child's exit codes.
constexpr int kHandlerBefore = 42;  // the handler set before the call took the fault
constexpr int kCutShort = 10;       // the call was cut short and the display marked lost
constexpr int kRanWhole = 11;
constexpr int kNoteWrong = 12;      // the loss note came other than once, after the call
constexpr int kNoStart = 13;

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

bool IsHandlerBefore() {
    struct sigaction now {};
    return sigaction(SIGSEGV, nullptr, &now) == 0 && now.sa_handler == &OnFaultBefore;
}

// A page that cannot be touched: a fault without undefined behaviour before it.
int* Untouchable() {
    static void* const page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return static_cast<int*>(page);
}

void Fault(void*) {
    int* volatile page = Untouchable();
    *page = 1;
}

void SendFault(void*) { raise(SIGSEGV); }

volatile int depth_limit = -1;

int Deeper(int depth) {
    volatile char room[512];
    room[0] = static_cast<char>(depth);
    if (depth == depth_limit) return 0;
    return Deeper(depth + 1) + room[0];
}

void OverflowTheStack(void*) { Deeper(0); }

// What the loss note saw.
int notes = 0;
bool note_inside = false;

void RecordingNote() {
    ++notes;
    if (!IsHandlerBefore() || CutShortCall::IsRunningHere()) note_inside = true;
}

void FaultingNote() {
    ++notes;
    Fault(nullptr);
}

// Whether the note came once, after the call, with the handler before in place.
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
        void (*call)(void*);
        bool handler_before;
        End end;
    };
    const Case cases[] = {
        {"a fault", &Fault, true, End{kHandlerBefore, 0}},
        {"a fault sent to the process", &SendFault, true, End{kHandlerBefore, 0}},
        {"a stack overflow", &OverflowTheStack, true, End{kHandlerBefore, 0}},
        {"a fault without a handler before", &Fault, false, End{-1, SIGSEGV}},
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
            return CallVideo(c.call, nullptr) ? kRanWhole : kCutShort;
        });
        EXPECT_EQ(end.code, c.end.code);
        EXPECT_EQ(end.signal, c.end.signal);
    }
}

TEST(DisplayLoss, TheLossCutsTheCallShortAndIsNotedAfterIt) {
    struct Case {
        const char* what;
        std::function<bool()> call;  // true when it ran whole
    };
    const Case cases[] = {
        // The GL driver reads through an answer that never came.
        {"a fault on the closed connection", [] { return CallVideo(&Fault, nullptr); }},
        // The library finds the connection closed and calls the display's exit handler.
        {"the library finds the loss",
         [] {
             SDL_Event event;
             return NextEvent(&event, 0) != 0 || !IsDisplayLost();
         }},
        {"the window's making finds the loss",
         [] {
             GLWindow window;
             const bool opened = window.Open(u"lost", 64, 48, WindowStyle{}, PixelFormatRequest{});
             return opened || window.ErrorText() != u"the display was lost";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kestrin_test::OwnXServer server;
        ASSERT_FALSE(server.Display().empty());
        const End end = RunInChild(server, [&](const std::function<void()>& lose) {
            SetHandlerBefore();
            SetDisplayLossNote(&RecordingNote);
            if (!StartVideo()) return kNoStart;
            lose();
            if (c.call()) return kRanWhole;
            if (!IsDisplayLost()) return kRanWhole;
            if (!NotedOnceAfter() || !IsHandlerBefore()) return kNoteWrong;
            // Nothing more is asked of the lost display, and the note is not given again.
            if (CallVideo(&Fault, nullptr) || notes != 1) return kNoteWrong;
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

// The window is made and its first frame drawn; then the display goes, and the next call into the
// GL driver on it finds the loss: it returns, the display lost and the loss noted once.
TEST(DisplayLoss, TheWindowsCallsIntoTheDriverReturnAfterTheLoss) {
    struct Case {
        const char* what;
        void (*call)(GLWindow& window);
    };
    const Case cases[] = {
        {"making the context current", [](GLWindow& window) { window.MakeCurrent(); }},
        {"setting the swap interval", [](GLWindow& window) { window.SetSwapInterval(1); }},
        {"the extension words", [](GLWindow& window) { window.GetWindowSystemExtensions(); }},
        {"showing a frame",
         [](GLWindow& window) {
             glClear(GL_COLOR_BUFFER_BIT);
             window.SwapBuffers();
         }},
        {"showing a part", [](GLWindow& window) { window.ShowPart(0, 0, 8, 8); }},
        {"a call of the caller's", [](GLWindow& window) { window.CallDriver(&Fault, nullptr); }},
        {"showing the window", [](GLWindow& window) { window.Show(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kestrin_test::OwnXServer server;
        ASSERT_FALSE(server.Display().empty());
        const End end = RunInChild(server, [&](const std::function<void()>& lose) {
            SetHandlerBefore();
            SetDisplayLossNote(&RecordingNote);
            GLWindow window;
            if (!window.Open(u"first frame", 64, 48, WindowStyle{}, PixelFormatRequest{})) return kNoStart;
            window.CanShowPart();
            glClear(GL_COLOR_BUFFER_BIT);
            window.SwapBuffers();
            glFinish();
            lose();
            // A few times over: the connection's end may be read by a later call than the first.
            for (int again = 0; again < 3 && !IsDisplayLost(); ++again) {
                c.call(window);
                if (!IsDisplayLost()) {
                    SDL_Event event;
                    NextEvent(&event, 0);
                }
            }
            if (!IsDisplayLost()) return kRanWhole;
            c.call(window);  // nothing more reaches the display
            return NotedOnceAfter() ? kCutShort : kNoteWrong;
        });
        EXPECT_EQ(end.code, kCutShort);
        EXPECT_EQ(end.signal, 0);
    }
}

}  // namespace
}  // namespace qel::platform

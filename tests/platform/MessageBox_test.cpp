// The program's own message box: its text drawn with the Chinese font (the window system's own
// box drew none of it), a SIGTERM while it is up ends the wait and stays queued for the program
// (counted by SDL's handler, or by the program's once its event pump has started),
// its close button closes the box alone, and the events it keeps for the program pass the event
// watches once. The box is shown for real under the suite's X server.
#include "engine/platform/MessageBox.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/platform/Glyphs.h"
#include "engine/platform/Utf8.h"
#include "engine/platform/WindowMessages.h"

// Last: the X headers define names (None, Bool, Status) that clash with the rest.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using qel::platform::MessageText;
using qel::platform::RenderMessageText;

namespace {

const char16_t kWarning[] =
    u"您的显卡或驱动程序不支持OpenGL硬件加速，或者是您没有安装官方(显示芯片制造商或显卡制造商)所提供的新版显卡驱动程序！\n"
    u"请更新您的显卡驱动！";

// Ink in the columns [left, right) of the picture.
int Ink(const MessageText& text, int left, int right) {
    int ink = 0;
    for (int y = 0; y < text.height; ++y)
        for (int x = left; x < right && x < text.width; ++x) ink += text.levels[static_cast<size_t>(y) * text.width + x];
    return ink;
}

// A window can go between the listing of the windows and the asking of its name (another test's
// on the suite's server, or one the box's start makes and destroys): that error is not the test's,
// and Xlib's own handler would end the whole program for it.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The top-level window of that title on the display, or 0.
Window FindWindow(Display* display, const std::string& title) {
    Window root_back = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root_back, &parent, &children, &count) == 0) return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        XTextProperty name{};
        if (XGetWMName(display, children[i], &name) == 0) continue;
        if (name.value != nullptr && std::string(reinterpret_cast<char*>(name.value), name.nitems) == title)
            found = children[i];
        XFree(name.value);
    }
    XFree(children);
    return found;
}

// Presses the close button of the window of that title, as a window manager tells it: the
// WM_DELETE_WINDOW request. False when no such window came up.
bool PressCloseButton(const std::string& title) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    Window window = 0;
    for (int look = 0; look < 2000 && window == 0; ++look) {
        const XErrorHandler before = XSetErrorHandler(IgnoreError);
        window = FindWindow(display, title);
        XSync(display, False);
        XSetErrorHandler(before);
        if (window == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (window != 0) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XSync(display, False);
    }
    XCloseDisplay(display);
    return window != 0;
}

// Counts the key presses of one window that pass the event watches.
int SDLCALL CountKeysOfWindow(void* count, SDL_Event* event) {
    if (event->type == SDL_KEYDOWN && event->key.windowID == 4242) ++*static_cast<int*>(count);
    return 0;
}

class ShutDownGlyphsAfterTheBoxes : public ::testing::Environment {
public:
    void TearDown() override { qel::platform::GetGlyphSource().Shutdown(); }
};
const ::testing::Environment* const shut_down_glyphs = ::testing::AddGlobalTestEnvironment(new ShutDownGlyphsAfterTheBoxes);

}  // namespace

TEST(MessageBox, ChineseTextIsDrawnWithInkAndWrapped) {
    MessageText text = RenderMessageText(kWarning, 560);
    ASSERT_GT(text.width, 0);
    EXPECT_LE(text.width, 560);
    // The long first line wraps: three lines at least with the second paragraph.
    EXPECT_GE(text.height, 3 * 24);
    ASSERT_EQ(text.levels.size(), static_cast<size_t>(text.width) * text.height);
    // Every 16-pixel column band of the first line holds ink: the characters are drawn, not boxes
    // left empty for want of a font.
    MessageText first = RenderMessageText(u"您的显卡或驱动程序", 560);
    ASSERT_GE(first.width, 9 * 14);
    for (int band = 0; band + 16 <= first.width; band += 16) EXPECT_GT(Ink(first, band, band + 16), 64 * 10) << band;
    for (uint8_t level : text.levels) ASSERT_LE(level, 64);
}

namespace {

// The warning box shown with boxes on, and a SIGTERM sent half a second after it came up; whether
// it was shown.
bool ShowTerminatedBox() {
    const char* previous = std::getenv("KESTRIN_NO_MESSAGE_BOX");
    std::string saved = previous != nullptr ? previous : "";
    unsetenv("KESTRIN_NO_MESSAGE_BOX");
    std::thread terminate([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        kill(getpid(), SIGTERM);
    });
    const bool shown = qel::platform::ShowErrorMessageBox(u"Warning", kWarning);
    terminate.join();
    if (previous != nullptr) setenv("KESTRIN_NO_MESSAGE_BOX", saved.c_str(), 1);
    return shown;
}

}  // namespace

TEST(MessageBox, ATerminationRequestEndsTheBoxAndStaysQueued) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_TRUE(ShowTerminatedBox());
    bool quit = false;
    SDL_Event event;

    // A poll ends at SDL's end-of-poll marker; the program's next one reads on.
    for (int poll = 0; poll < 3 && !quit; ++poll)
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) quit = true;
    EXPECT_TRUE(quit);
}

// Once the program's event pump has started, the program's own handler counts a termination
// (SDL's no longer sees it): the box ends for it all the same, and the pump then gives it to the
// program as the close box's message, once. After the test above, which needs SDL's handler.
TEST(MessageBox, ATerminationCountedByTheProgramEndsTheBoxAndReachesThePump) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    qel::platform::WindowMessage message;
    while (qel::platform::PeekWindowMessage(message)) {
    }
    EXPECT_TRUE(ShowTerminatedBox());
    int closes = 0;
    for (int poll = 0; poll < 3; ++poll)
        while (qel::platform::PeekWindowMessage(message)) closes += message.message == qel::platform::WM_CLOSE ? 1 : 0;
    EXPECT_EQ(closes, 1);
}

TEST(MessageBox, ItsCloseButtonClosesItAloneAndKeptEventsPassTheWatchesOnce) {
    unsetenv("KESTRIN_NO_MESSAGE_BOX");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    int watched = 0;
    SDL_AddEventWatch(&CountKeysOfWindow, &watched);
    // A key of another window waits in the queue when the box comes up: the box keeps it.
    SDL_Event key{};
    key.key.type = SDL_KEYDOWN;
    key.key.windowID = 4242;
    key.key.keysym.sym = SDLK_a;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    ASSERT_EQ(watched, 1);

    // The box is the only window, as a box raised before the game's window is.
    const std::string title = "Close me " + std::to_string(getpid());
    std::atomic<bool> pressed{false};
    std::thread press([&] {
        pressed = PressCloseButton(title);
        if (pressed) return;
        SDL_Event quit{};  // no box to press: the box ends and the test fails
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    const bool shown = qel::platform::ShowErrorMessageBox(qel::platform::DecodeUtf8(title), u"关闭按钮");
    press.join();
    setenv("KESTRIN_NO_MESSAGE_BOX", "1", 1);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(pressed);

    int quits = 0, keys = 0;
    SDL_Event event;
    for (int poll = 0; poll < 3; ++poll) {
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) ++quits;
            if (event.type == SDL_KEYDOWN && event.key.windowID == 4242) ++keys;
        }
    }
    SDL_DelEventWatch(&CountKeysOfWindow, &watched);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(watched, 1);
}

TEST(MessageBox, SwitchedOffItShowsNothing) {
    setenv("KESTRIN_NO_MESSAGE_BOX", "1", 1);
    EXPECT_FALSE(qel::platform::ShowErrorMessageBox(u"Warning", u"不显示"));
}

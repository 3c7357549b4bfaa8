#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/GameApplication.h"
#include "engine/app/InputCodes.h"
#include "engine/graphics/RenderState.h"
#include "engine/platform/Utf8.h"
#include "support/AppFixture.h"
#include "support/LogRecorder.h"

// Last: the X headers define names (None, Bool, Status) that clash with the rest.
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#undef None
#undef Bool
#undef Status

using namespace qel;

namespace {

class GameWindow : public test::StartedApplication {
protected:
    // Starts, then lets the window system's own first events (mapping, focus, the pointer over
    // the new window) pass, so that only the test's events follow.
    bool Start() {
        if (!StartedApplication::Start()) return false;
        for (int i = 0; i < 10; ++i) {
            SDL_PumpEvents();
            SDL_Delay(5);
        }
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        platform::ClearWindowMessages();
        journal.clear();
        return true;
    }
    void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    void PushButton(Uint32 type, Uint8 button, int x, int y, Uint8 clicks) {
        SDL_Event event{};
        event.button.type = type;
        event.button.windowID = Window()->GetWindowId();
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = clicks;
        event.button.x = x;
        event.button.y = y;
        Push(event);
    }
    void PushMotion(int x, int y, Uint32 buttons) {
        SDL_Event event{};
        event.motion.type = SDL_MOUSEMOTION;
        event.motion.windowID = Window()->GetWindowId();
        event.motion.state = buttons;
        event.motion.x = x;
        event.motion.y = y;
        Push(event);
    }
    void PushKey(Uint32 type, SDL_Keycode key, Uint16 mod) {
        SDL_Event event{};
        event.key.type = type;
        event.key.windowID = Window()->GetWindowId();
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        event.key.keysym.mod = mod;
        Push(event);
    }
    void PushWindowEvent(Uint8 what, int data1 = 0, int data2 = 0) {
        SDL_Event event{};
        event.window.type = SDL_WINDOWEVENT;
        event.window.windowID = Window()->GetWindowId();
        event.window.event = what;
        event.window.data1 = data1;
        event.window.data2 = data2;
        Push(event);
    }
    test::LogRecorder log;
};

// Runs the main loop over the journalling screen until it has seen every message pushed: each
// message is handled before the next frame, so the first update after them ends the run.
void RunUntilHandled(test::InputJournalFlow* flow) {
    SDL_PumpEvents();
    flow->on_update = [flow](int) { flow->flow_state = FlowObject::fosExit; };
    RunMainLoop();
}

TEST_F(GameWindow, StartUpOpensTheWindowWithItsContextAndTheInputPlugIn) {
    info.graphics.screen_width = 0;
    info.graphics.screen_height = 0;
    ASSERT_TRUE(Start());
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->IsOpen());
    EXPECT_EQ(Window()->GetTitle(), String(u"窗口测试"));
    EXPECT_EQ(Window()->GetClientWidth(), 640);
    EXPECT_EQ(Window()->GetClientHeight(), 480);
    EXPECT_EQ(GetWindowWidth(), 640);
    EXPECT_EQ(GetCanvasHeight(), 480);
    EXPECT_EQ(app.GetFrameRate(), 60u);
    EXPECT_EQ(Window()->receiver, flow);
    EXPECT_TRUE(log.Has(u"创建窗口成功！"));
    EXPECT_TRUE(log.Has(u"OpenGL 初始化完成！"));
    // The suite's X server renders in software, which the start-up warns of; nothing else fails.
    std::vector<std::u16string> errors = log.Errors();
    std::erase_if(errors, [](const std::u16string& line) { return line.rfind(u"您的显卡或驱动程序不支持OpenGL", 0) == 0; });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : platform::EncodeUtf8(errors.front()));
    // A second window while the first is open finds the class registered.
    GLWindow second(u"second");
    ASSERT_TRUE(second.CreateWindowed(64, 48, info.window));
    EXPECT_TRUE(log.Has(u"窗口类已注册！可能是个错误！"));
}

TEST_F(GameWindow, MouseEventsReachTheScreenWithTheirStateWords) {
    ASSERT_TRUE(Start());
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20, 1);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20, 1);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20, 2);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20, 2);
    PushKey(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 30, 40, 1);
    PushMotion(31, 41, SDL_BUTTON_RMASK);
    PushKey(SDL_KEYUP, SDLK_LSHIFT, KMOD_NONE);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 5, 6, 1);
    SDL_Event wheel{};
    wheel.wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = Window()->GetWindowId();
    wheel.wheel.y = -1;
    wheel.wheel.mouseX = 7;
    wheel.wheel.mouseY = 8;
    Push(wheel);
    int left = 0, top = 0;
    Window()->GetHostWindow().GetPosition(left, top);
    RunUntilHandled(flow);

    std::vector<std::string> mouse;
    for (const std::string& line : journal)
        if (line.find(',') != std::string::npos) mouse.push_back(line);
    char wheel_line[64];
    std::snprintf(wheel_line, sizeof wheel_line, "wheel %d,%d %#x", 7 + left, 8 + top, static_cast<uint32_t>(-120));
    EXPECT_EQ(mouse, (std::vector<std::string>{
                         "left down 10,20 0x30",       // held after the press, and the press
                         "left up 10,20 0x40",
                         "left double 10,20 0x90",     // the second press of a double click
                         "left up 10,20 0x40",
                         "right down 30,40 0x10003000",  // Shift held
                         "move 31,41 0x10001001",
                         "mid up 5,6 0x1400",          // the right button is still held
                         wheel_line,                   // one notch towards the user
                     }));
}

// A screen that comes up under a pointer standing still hears a move to the pointer's place in
// the window before its first wheel or button, so that its widgets know what the pointer is over;
// one that a move reaches first hears nothing more.
TEST_F(GameWindow, AScreenComeUpUnderAStillPointerHearsItsPlaceFirst) {
    ASSERT_TRUE(Start());
    PushMotion(31, 41, 0);
    RunUntilHandled(flow);
    int left = 0, top = 0;
    Window()->GetHostWindow().GetPosition(left, top);
    char wheel_line[64];
    std::snprintf(wheel_line, sizeof wheel_line, "wheel %d,%d %#x", 7 + left, 8 + top, 120u);
    for (bool moved_first : {false, true}) {
        SCOPED_TRACE(moved_first ? "a move first" : "the pointer standing");
        NewScreen();
        journal.clear();
        if (moved_first) PushMotion(33, 44, 0);
        SDL_Event wheel{};
        wheel.wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.windowID = Window()->GetWindowId();
        wheel.wheel.y = 1;
        wheel.wheel.mouseX = 7;
        wheel.wheel.mouseY = 8;
        Push(wheel);
        PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 60, 1);
        RunUntilHandled(flow);
        std::vector<std::string> mouse;
        for (const std::string& line : journal)
            if (line.find(',') != std::string::npos) mouse.push_back(line);
        EXPECT_EQ(mouse, (std::vector<std::string>{moved_first ? "move 33,44 0x1" : "move 31,41 0", wheel_line,
                                                   "left down 50,60 0x30"}));
    }
    // Let go (on a screen of its own: the run deleted the last), so that a case after this one
    // starts with no button held.
    NewScreen();
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 50, 60, 1);
    RunUntilHandled(flow);
}

// A button held on one screen and let go while a screen called over it has the mouse is up for
// the first as well once it is back, where the pointer was last (told first where that is), with
// no button or key held in its state word.
TEST_F(GameWindow, AButtonLetGoUnderAnotherScreenIsUpForTheScreenItWentDownOn) {
    ASSERT_TRUE(Start());
    std::vector<std::string> over_journal;
    auto* over = new test::InputJournalFlow(&over_journal);
    int phase = 0;
    flow->on_update = [&](int) {
        if (phase == 0) {
            // The press has been handled: the other screen comes over this one.
            phase = 1;
            GetFlowControl()->CallOverlayObject(over);
        } else if (phase == 3) {
            flow->flow_state = FlowObject::fosExit;
        }
    };
    over->on_update = [&](int) {
        if (phase == 1) {
            phase = 2;
            PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 50, 60, 1);
            SDL_PumpEvents();
        } else if (phase == 2) {
            phase = 3;
            over->flow_state = FlowObject::fosReturn;
        }
    };
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 30, 40, 1);
    SDL_PumpEvents();
    RunMainLoop();
    ASSERT_EQ(phase, 3);
    std::vector<std::string> mouse;
    for (const std::string& line : journal)
        if (line.find(',') != std::string::npos) mouse.push_back(line);
    EXPECT_EQ(mouse, (std::vector<std::string>{"right down 30,40 0x3000", "move 50,60 0", "right up 50,60 0x4000"}));
    EXPECT_EQ(over_journal, (std::vector<std::string>{"move 50,60 0", "right up 50,60 0x4000"}));
}

TEST_F(GameWindow, TypedTextAndControlKeysBecomeCharacters) {
    ASSERT_TRUE(Start());
    SDL_Event text{};
    text.text.type = SDL_TEXTINPUT;
    text.text.windowID = Window()->GetWindowId();
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "中a");
    Push(text);
    struct Control {
        SDL_Keycode key;
        int character;
    } controls[] = {{SDLK_BACKSPACE, 8}, {SDLK_TAB, 9}, {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27}, {SDLK_a, 0}};
    for (const Control& control : controls) PushKey(SDL_KEYDOWN, control.key, KMOD_NONE);
    RunUntilHandled(flow);
    EXPECT_EQ(Lines("char"), (std::vector<std::string>{"char 20013", "char 97", "char 8", "char 9", "char 13",
                                                        "char 13", "char 27"}));
}

TEST_F(GameWindow, ClosingEndsTheLoop) {
    for (Uint32 type : {static_cast<Uint32>(SDL_WINDOWEVENT), static_cast<Uint32>(SDL_QUIT)}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(Start());
        if (type == SDL_QUIT) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            Push(quit);
        } else {
            PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
        }
        test::InputJournalFlow* screen = flow;
        int updates = -1;
        screen->on_update = [&updates](int update) { updates = update; };
        RunMainLoop();
        EXPECT_LT(updates, 3) << "the close ended the loop, not the screen";
        EXPECT_EQ(GetActiveFlowObject(), nullptr);
        app.Shutdown();
    }
}

TEST_F(GameWindow, MinimisingStopsDrawingAndResizingReachesTheScreens) {
    ASSERT_TRUE(Start());
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    RunUntilHandled(flow);
    EXPECT_TRUE(app.IsMinimized());
    // Frames go on while minimised (updates), but nothing is drawn.
    NewScreen();
    test::InputJournalFlow* hidden = flow;
    // The flow is deleted when it exits: its counts are read while it runs.
    int updates = 0, draws = -1;
    hidden->on_update = [hidden, &updates, &draws](int update) {
        updates = hidden->updates;
        draws = hidden->draws;
        if (update == 10) hidden->flow_state = FlowObject::fosExit;
    };
    RunMainLoop();
    EXPECT_EQ(updates, 10);
    EXPECT_EQ(draws, 0);
    NewScreen();
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 320, 200);
    test::InputJournalFlow* screen = flow;
    float width = 0, height = 0;
    int drawn = 0;
    screen->on_update = [&](int update) {
        width = screen->objects.Width;
        height = screen->objects.Height;
        drawn = screen->draws;
        if (update == 3) screen->flow_state = FlowObject::fosExit;
    };
    SDL_PumpEvents();
    RunMainLoop();
    EXPECT_FALSE(app.IsMinimized());
    EXPECT_GT(drawn, 0);  // drawn again once it has a size
    EXPECT_EQ(width, 320.0f);
    EXPECT_EQ(height, 200.0f);
    EXPECT_EQ(GetCanvasWidth(), 320);
    EXPECT_EQ(Window()->GetClientHeight(), 200);
}

TEST_F(GameWindow, AStillScreenIsDrawnAgainWhenTheWindowIsUncovered) {
    ASSERT_TRUE(Start());
    test::InputJournalFlow* screen = flow;
    screen->still = true;
    int at_10 = -1, at_20 = -1, at_30 = -1;
    screen->on_update = [&](int update) {
        if (update == 10) at_10 = screen->draws;
        if (update == 20) {
            at_20 = screen->draws;
            PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
        }
        if (update == 30) {
            at_30 = screen->draws;
            screen->flow_state = FlowObject::fosExit;
        }
    };
    RunMainLoop();
    // Left standing while nothing happens, drawn whole once the window system lost its picture.
    EXPECT_GT(at_10, 0);
    EXPECT_EQ(at_20, at_10);
    EXPECT_GT(at_30, at_20);
}

// The colour of one pixel of an X window, as the X server holds it.
unsigned long ReadWindowPixel(Display* display, ::Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return ~0ul;
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

TEST_F(GameWindow, AnInactiveWindowUncoveredShowsItsOwnPicture) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(app.no_draw_inactive);
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GetWindowFromID(Window()->GetWindowId()), &wm));
    ASSERT_EQ(wm.subsystem, SDL_SYSWM_X11);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const ::Window game = wm.info.x11.window;
    const ::Window root = DefaultRootWindow(display);
    int left = 0, top = 0;
    ::Window child = 0;
    XTranslateCoordinates(display, game, root, 0, 0, &left, &top, &child);
    // The game paints blue; another window, red, lies over it for a while.
    flow->on_draw = [] {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    ::Window cover = XCreateSimpleWindow(display, root, left, top, 640, 480, 0, 0, 0xFF0000);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = 1;
    XChangeWindowAttributes(display, cover, CWOverrideRedirect, &attributes);
    int draws_inactive = -1, draws_uncovered = -1, draws_shown = -1;
    unsigned long shown = 0;
    flow->on_update = [&](int update) {
        if (update == 10) PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        if (update == 20) {
            draws_inactive = flow->draws;
            XMapRaised(display, cover);
            XSync(display, 0);
        }
        if (update == 30) {
            draws_uncovered = flow->draws;
            XDestroyWindow(display, cover);
            XSync(display, 0);
        }
        if (update == 60) {
            draws_shown = flow->draws;
            shown = ReadWindowPixel(display, game, 320, 240);
            flow->flow_state = FlowObject::fosExit;
        }
    };
    RunMainLoop();
    XCloseDisplay(display);
    EXPECT_FALSE(app.IsActive());
    // Inactive, the window draws nothing while nothing happens to it; once uncovered it shows its
    // own picture again, not the one of the window that lay over it.
    EXPECT_EQ(draws_uncovered, draws_inactive);
    EXPECT_GT(draws_shown, draws_uncovered);
    EXPECT_EQ(shown & 0xFFFFFF, 0x0000FFu) << std::hex << shown;
}

TEST_F(GameWindow, FocusGoesToThePlugInFirstThenToTheApplication) {
    ASSERT_TRUE(Start());
    bool heard = true;
    app.OnActivate = MethodBinding<void(bool)>([](void* out, bool active) { *static_cast<bool*>(out) = active; }, &heard);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    SDL_PumpEvents();
    flow->on_update = [this](int) {
        // Seen in the frame after the message, before Run clears the closures.
        if (!app.IsActive()) flow->flow_state = FlowObject::fosExit;
    };
    RunMainLoop();
    EXPECT_FALSE(app.IsActive());
    EXPECT_FALSE(heard);
}

TEST_F(GameWindow, TheWindowSystemKnowsTheWindowByItsClassName) {
    ASSERT_TRUE(Start());
    SDL_SysWMinfo info_wm;
    SDL_VERSION(&info_wm.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GetWindowFromID(Window()->GetWindowId()), &info_wm));
    ASSERT_EQ(info_wm.subsystem, SDL_SYSWM_X11);
    XClassHint hint{};
    ASSERT_NE(XGetClassHint(info_wm.info.x11.display, info_wm.info.x11.window, &hint), 0);
    EXPECT_STREQ(hint.res_class, "TALVOv18 Window Class");
    XFree(hint.res_name);
    XFree(hint.res_class);
}

TEST_F(GameWindow, FullScreenTakesOnlyAModeTheDisplayLists) {
    struct Case {
        int width, height;
        bool full_screen;
        const char16_t* line;
    } cases[] = {
        {800, 600, false, u"更改显示模式<800x600,32 bit,75hz>失败！"},
        {1024, 768, true, u"更改显示模式<1024x768,32 bit,75hz>成功！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        log.Clear();
        SystemInitInfo description;
        description.run_mode = 2;
        description.graphics.full_screen = true;
        description.graphics.screen_width = c.width;
        description.graphics.screen_height = c.height;
        description.graphics.window_width = 720;
        description.graphics.window_height = 400;
        description.wait_inactive = true;
        description.no_draw_inactive = true;
        ASSERT_TRUE(StartEngine(&description));
        EXPECT_TRUE(log.Has(c.line));
        EXPECT_EQ(Window()->IsFullScreen(), c.full_screen);
        EXPECT_EQ(description.graphics.full_screen, c.full_screen);
        // Refused: windowed at the fall-back size, with the description's inactivity switches.
        EXPECT_EQ(Window()->GetClientWidth(), c.full_screen ? c.width : 720);
        EXPECT_EQ(app.wait_inactive, !c.full_screen);
        EXPECT_EQ(app.no_draw_inactive, !c.full_screen);
        if (c.full_screen) {
            // The mode asked for carries its frequency (the virtual display lists none of its own).
            SDL_DisplayMode mode{};
            ASSERT_EQ(SDL_GetWindowDisplayMode(SDL_GetWindowFromID(Window()->GetWindowId()), &mode), 0);
            EXPECT_EQ(mode.refresh_rate, 75);
        }
        app.Shutdown();
    }
}

// A windowed size that no window can have (a side past the window system's largest) does not end
// the start: the window and its context are made at the fall-back size, the log says so,
// and the window's and the canvas's sizes are that size. Where the fall-back size is the one that
// failed, the start fails as before.
TEST_F(GameWindow, ASizeNoWindowCanHaveIsMadeAtTheFallBackSize) {
    struct Case {
        int width, height;
        const char16_t* line;
    } cases[] = {
        {800, 66136, u"无法创建<800x66136>的窗口，改用<720x400>"},
        {66336, 600, u"无法创建<66336x600>的窗口，改用<720x400>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        log.Clear();
        SystemInitInfo description;
        description.run_mode = 2;
        description.graphics.screen_width = c.width;
        description.graphics.screen_height = c.height;
        description.graphics.window_width = 720;
        description.graphics.window_height = 400;
        ASSERT_TRUE(StartEngine(&description));
        EXPECT_TRUE(log.Has(c.line));
        EXPECT_TRUE(log.Has(u"OpenGL 初始化完成！"));
        EXPECT_EQ(Window()->GetClientWidth(), 720);
        EXPECT_EQ(Window()->GetClientHeight(), 400);
        EXPECT_EQ(GetWindowWidth(), 720);
        EXPECT_EQ(GetCanvasHeight(), 400);
        EXPECT_EQ(description.graphics.screen_height, 400);
        app.Shutdown();
    }
    SystemInitInfo description;
    description.run_mode = 2;
    description.graphics.screen_width = description.graphics.window_width = 800;
    description.graphics.screen_height = description.graphics.window_height = 66136;
    log.Clear();
    EXPECT_FALSE(StartEngine(&description));
    EXPECT_TRUE(log.Has(u"游戏工程初始化失败！"));
    app.Shutdown();
}

TEST_F(GameWindow, AWindowWithoutCaptionIsDraggedByMovesTheScreenDoesNotTake) {
    info.window.caption = false;
    ASSERT_TRUE(Start());
    int x0 = 0, y0 = 0;
    Window()->GetHostWindow().GetPosition(x0, y0);
    flow->take_moves = false;
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5, 1);
    PushMotion(25, 15, SDL_BUTTON_LMASK);
    RunUntilHandled(flow);
    int x1 = 0, y1 = 0;
    Window()->GetHostWindow().GetPosition(x1, y1);
    EXPECT_EQ(x1 - x0, 20);
    EXPECT_EQ(y1 - y0, 10);
    EXPECT_TRUE(Window()->IsDragging());

    // A move the screen takes does not drag; the release ends dragging.
    NewScreen();
    flow->take_moves = true;
    PushMotion(45, 25, SDL_BUTTON_LMASK);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 45, 25, 1);
    RunUntilHandled(flow);
    int x2 = 0, y2 = 0;
    Window()->GetHostWindow().GetPosition(x2, y2);
    EXPECT_EQ(x2, x1);
    EXPECT_FALSE(Window()->IsDragging());
}

TEST_F(GameWindow, ThePointerIsRecordedWithoutAReceiver) {
    ASSERT_TRUE(Start());
    Window()->receiver = nullptr;
    PushMotion(123, 45, 0);
    RunUntilHandled(flow);
    EXPECT_EQ(app.GetMouseX(), 123);
    EXPECT_EQ(static_cast<int>(app.MouseY), 45);
    EXPECT_TRUE(Lines("move").empty());
}

TEST_F(GameWindow, MessagesOutsideTheTableGetTheDefaultHandling) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(WindowProc(platform::WindowMessage{0, 2048, 0, 0}), 0);
    EXPECT_EQ(WindowProc(platform::WindowMessage{0, platform::WM_ERASEBKGND, 0, 0}), 1);
    ClearMessageHandlers();
    EXPECT_EQ(WindowProc(platform::WindowMessage{0, platform::WM_ERASEBKGND, 0, 0}), 0);
    InstallMessageHandlers(Window(), true);
    EXPECT_EQ(WindowProc(platform::WindowMessage{0, platform::WM_CHAR, 'a', 0}), 0);
    EXPECT_EQ(WindowProc(platform::WindowMessage{0, platform::WM_CLOSE, 0, 0}), 1);
    platform::ClearWindowMessages();
}

TEST_F(GameWindow, MultisamplingIsAskedForBeforeTheWindowExists) {
    struct Case {
        int samples;
        bool logged;
    } cases[] = {{4, true}, {1, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        log.Clear();
        GLWindow window(u"samples");
        window.SetPixelFormat(32, 8, 24, 8, 0, c.samples);
        ASSERT_TRUE(window.CreateWindowed(64, 48, info.window));
        ASSERT_TRUE(window.SetupGL(32, 8, 24, 8, 0, c.samples));
        EXPECT_FALSE(log.Has(u"关闭窗口！")) << "no second window";
        std::u16string got = u"初始化" + std::u16string(c.samples == 4 ? u"4" : u"") + u"x多重采样成功,重新创建初始化OpenGL.";
        std::u16string refused = u"初始化4x多重采样失败!";
        bool any = log.Has(got) || log.Has(refused);
        EXPECT_EQ(any, c.logged);
        if (c.logged) {
            EXPECT_EQ(log.Has(got), window.GetSamples() > 1);
        }
    }
}

}  // namespace

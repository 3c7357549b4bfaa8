// The input plug-in in the running program: real key presses sent to the X server and a virtual
// game controller reach the active screen through the plug-in's per-frame poll.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/app/InputCodes.h"
#include "engine/app/InputPlugIn.h"
#include "support/AppFixture.h"

// Last: the X headers define names (None, Bool, Status) that clash with the rest.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace qel;

namespace {

class InputPlugIn : public test::StartedApplication {
protected:
    void SetUp() override {
        ASSERT_TRUE(Start());
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override {
        if (display != nullptr) XCloseDisplay(display);
    }
    // Runs frames until the journal holds line (or a second of frames has passed).
    void RunUntil(const std::string& line, const std::function<void(int update)>& step) {
        flow->on_update = [this, line, step](int update) {
            step(update);
            for (const std::string& seen : journal)
                if (seen == line || update > 600) flow->flow_state = FlowObject::fosExit;
        };
        RunMainLoop();
    }

    Display* display = nullptr;
};

TEST_F(InputPlugIn, RealKeyPressesArriveAsDownAndUp) {
    int x = 0, y = 0;
    Window()->GetHostWindow().GetPosition(x, y);
    KeyCode enter = XKeysymToKeycode(display, XK_Return);
    // The suite's other programs share the X server and may take the focus meanwhile: each try
    // gives the window the focus again, moves the pointer over it and presses Enter.
    RunUntil("key up 54", [&](int update) {
        int phase = update % 20;
        if (phase == 1) {
            Window()->Show();
            XTestFakeMotionEvent(display, 0, x + 20, y + 20, 0);
        }
        if (phase == 5) XTestFakeKeyEvent(display, enter, 1, 0);
        if (phase == 15) XTestFakeKeyEvent(display, enter, 0, 0);
        XFlush(display);
    });
    std::vector<std::string> keys = Lines("key");
    ASSERT_GE(keys.size(), 2u);
    keys.resize(2);
    EXPECT_EQ(keys, (std::vector<std::string>{"key down 54", "key up 54"}));
    // The window's own message for the same press.
    std::vector<std::string> characters = Lines("char");
    ASSERT_FALSE(characters.empty());
    EXPECT_EQ(characters.front(), "char 13");
}

TEST_F(InputPlugIn, ATapBetweenTwoPollsArrivesAsDownAndUp) {
    int x = 0, y = 0;
    Window()->GetHostWindow().GetPosition(x, y);
    KeyCode space = XKeysymToKeycode(display, XK_space);
    // Pressed and let go with no frame between: the keyboard state never shows the key down.
    RunUntil("key up 69", [&](int update) {
        int phase = update % 20;
        if (phase == 1) {
            Window()->Show();
            XTestFakeMotionEvent(display, 0, x + 20, y + 20, 0);
        }
        if (phase == 5) {
            XTestFakeKeyEvent(display, space, 1, 0);
            XTestFakeKeyEvent(display, space, 0, 0);
            XSync(display, False);
        }
        XFlush(display);
    });
    std::vector<std::string> keys = Lines("key");
    ASSERT_GE(keys.size(), 2u);
    keys.resize(2);
    EXPECT_EQ(keys, (std::vector<std::string>{"key down 69", "key up 69"}));
}

TEST_F(InputPlugIn, AVirtualControllerButtonArrivesAsItsJoystickNumber) {
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    RunUntil("joystick up 6", [&](int update) {
        if (update == 3) SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
        if (update == 6) SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
    });
    EXPECT_EQ(Lines("joystick"), (std::vector<std::string>{"joystick down 6", "joystick up 6"}));
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
}

TEST_F(InputPlugIn, WhileInactiveHeldInputCountsAsReleased) {
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    RunUntil("joystick up 1", [&](int update) {
        if (update == 3) SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_PRESSED);
        if (update == 6) ActivateInputPlugIn(false);
    });
    EXPECT_EQ(Lines("joystick"), (std::vector<std::string>{"joystick down 1", "joystick up 1"}));
    ActivateInputPlugIn(true);
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
}

}  // namespace

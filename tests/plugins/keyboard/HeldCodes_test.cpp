#include "plugins/keyboard/HeldCodes.h"

#include <SDL_gamecontroller.h>
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "plugins/keyboard/KeyTable.h"

namespace kestrin_keyboard {
namespace {

std::vector<std::string> calls;

HeldCodes::CodeSet Down(std::initializer_list<int> codes) {
    HeldCodes::CodeSet set;
    for (int code : codes) set.set(static_cast<std::size_t>(code));
    return set;
}

class HeldCodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        codes.SetCallbacks([](int32_t c) { return calls.push_back("down " + std::to_string(c)), true; },
                           [](int32_t c) { return calls.push_back("press " + std::to_string(c)), true; },
                           [](int32_t c) { return calls.push_back("up " + std::to_string(c)), true; });
    }
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
    HeldCodes codes;
};

TEST_F(HeldCodesTest, ReportsChangesAgainstTheLastPoll) {
    codes.Poll(Down({54, 81}), 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"down 54", "down 81"}));
    codes.Poll(Down({54, 81}), 10);  // held, not yet repeating
    EXPECT_TRUE(Take().empty());
    codes.Poll(Down({1, 81}), 20);
    EXPECT_EQ(Take(), (std::vector<std::string>{"up 54", "down 1"}));
    codes.Poll(Down({}), 30);
    EXPECT_EQ(Take(), (std::vector<std::string>{"up 1", "up 81"}));
    // Code 0 stands for keys without a code and is never reported.
    codes.Poll(Down({0}), 40);
    EXPECT_TRUE(Take().empty());
}

TEST_F(HeldCodesTest, PressesBetweenTwoPollsAreKept) {
    // A tap pressed and let go between two polls: down at this poll, up at the next.
    codes.Poll(Down({}), 0, Down({69}), Down({69}));
    EXPECT_EQ(Take(), (std::vector<std::string>{"down 69"}));
    codes.Poll(Down({}), 10);
    EXPECT_EQ(Take(), (std::vector<std::string>{"up 69"}));
    // A held key let go and pressed again between polls: up, then down again.
    codes.Poll(Down({54}), 20);
    Take();
    codes.Poll(Down({54}), 30, Down({54}), Down({54}));
    EXPECT_EQ(Take(), (std::vector<std::string>{"up 54", "down 54"}));
    // A held key let go between polls and not pressed again is an ordinary release.
    codes.Poll(Down({}), 40, Down({}), Down({54}));
    EXPECT_EQ(Take(), (std::vector<std::string>{"up 54"}));
    // A press that is still held is reported once.
    codes.Poll(Down({1}), 50, Down({1}), Down({}));
    codes.Poll(Down({1}), 60);
    EXPECT_EQ(Take(), (std::vector<std::string>{"down 1"}));
}

TEST_F(HeldCodesTest, HeldCodesRepeatByTimeNotByPoll) {
    struct Case {
        int32_t interval;
        std::vector<uint64_t> polls;  // times of the polls after the press at 0, key still held
        int repeats;
    } cases[] = {
        {100, {100, 200, 299}, 0},                 // the first repeat waits three intervals
        {100, {300}, 1},
        {100, {300, 300, 301, 399}, 1},             // two polls in one frame repeat once
        {100, {300, 400, 500, 600}, 4},
        {100, {300, 1000}, 2},                      // a late poll does not catch up
        {50, {150, 200, 250}, 3},
        {0, {300, 1000, 5000}, 0},                  // repeating off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        codes.SetRepeatInterval(c.interval);
        codes.Poll(Down({72}), 0);
        Take();
        for (uint64_t time : c.polls) codes.Poll(Down({72}), time);
        std::vector<std::string> expected(static_cast<std::size_t>(c.repeats), "press 72");
        EXPECT_EQ(Take(), expected);
        codes.Poll(Down({}), 10000);
        Take();
    }
}

TEST_F(HeldCodesTest, ResetForgetsWithoutReporting) {
    codes.Poll(Down({69}), 0);
    codes.Reset();
    Take();
    codes.Poll(Down({}), 10);
    EXPECT_TRUE(Take().empty());
    codes.Poll(Down({69}), 20);
    EXPECT_EQ(Take(), (std::vector<std::string>{"down 69"}));
}

TEST(KeyTable, TheCodesTheGameTestsComeFromTheirKeys) {
    struct Case {
        SDL_Scancode scancode;
        int32_t code;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},   {SDL_SCANCODE_TAB, 29},         {SDL_SCANCODE_RETURN, 54},
        {SDL_SCANCODE_LCTRL, 67},   {SDL_SCANCODE_SPACE, 69},       {SDL_SCANCODE_RCTRL, 71},
        {SDL_SCANCODE_PRINTSCREEN, 72}, {SDL_SCANCODE_HOME, 77},    {SDL_SCANCODE_END, 78},
        {SDL_SCANCODE_PAGEUP, 79},  {SDL_SCANCODE_PAGEDOWN, 80},    {SDL_SCANCODE_UP, 81},
        {SDL_SCANCODE_DOWN, 82},    {SDL_SCANCODE_LEFT, 83},        {SDL_SCANCODE_RIGHT, 84},
        {SDL_SCANCODE_KP_ENTER, 101}, {SDL_SCANCODE_UNKNOWN, 0},    {SDL_SCANCODE_F13, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyCodeOfScancode(c.scancode), c.code) << c.scancode;
        if (c.code != 0) {
            EXPECT_EQ(ScancodeOfKeyCode(c.code), c.scancode);
        }
    }
    EXPECT_EQ(KeyCodeOfScancode(-1), 0);
    EXPECT_EQ(KeyCodeOfScancode(SDL_NUM_SCANCODES), 0);
    // No two keys share a code, and every code fits the held set.
    std::vector<int> owners(HeldCodes::kMaxCode + 1, 0);
    for (int scancode = 1; scancode < SDL_NUM_SCANCODES; ++scancode) {
        int32_t code = KeyCodeOfScancode(scancode);
        if (code == 0) continue;
        ASSERT_LE(code, HeldCodes::kMaxCode);
        EXPECT_EQ(owners[static_cast<std::size_t>(code)], 0) << "code " << code;
        owners[static_cast<std::size_t>(code)] = scancode;
    }
}

TEST(KeyTable, ControllerButtonsGiveTheJoystickNumbering) {
    // The D-pad moves, A confirms (6, Enter) and B cancels (7, Esc); the shoulders page (9, 10).
    EXPECT_EQ(JoystickButtonOfControllerButton(SDL_CONTROLLER_BUTTON_DPAD_UP), 1);
    EXPECT_EQ(JoystickButtonOfControllerButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), 4);
    EXPECT_EQ(JoystickButtonOfControllerButton(SDL_CONTROLLER_BUTTON_A), 6);
    EXPECT_EQ(JoystickButtonOfControllerButton(SDL_CONTROLLER_BUTTON_B), 7);
    EXPECT_EQ(JoystickButtonOfControllerButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), 9);
    EXPECT_EQ(JoystickButtonOfControllerButton(SDL_CONTROLLER_BUTTON_START), 12);
    EXPECT_EQ(JoystickButtonOfControllerButton(SDL_CONTROLLER_BUTTON_INVALID), 0);
}

}  // namespace
}  // namespace kestrin_keyboard

// The program played at a small scene made from the sample (build/tests/scene-game: a short line,
// a wait of 3 seconds, a long line), the way a player meets the in-game menu over the story: the
// wait stands while the menu stands and goes on after it, and the message window hidden by a held
// Space comes back once the menu has closed when Space was let go under it. What the story shows
// is read from the window's pixels.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/sample/DrivenGameTest.h"

namespace under_screens_test {
namespace {

using namespace std::chrono_literals;
using kestrin_test::Pause;

class StoryUnderScreensTest : public kestrin_test::DrivenGameTest {
protected:
    StoryUnderScreensTest() : DrivenGameTest(KESTRIN_SCENE_GAME_DIR, "kestrin-under-screens-failure.ppm", 20ms) {}

    void SetUp() override {
        DrivenGameTest::SetUp();
        if (HasFatalFailure()) return;
        LoadQuietSettings();
        avg::ConfigGlobals.space_key = avg::config::KeyHideMessage;  // hides the window while held
        ASSERT_TRUE(avg::SaveConfig());
    }
};

TEST_F(StoryUnderScreensTest, TheWaitStandsUnderTheMenuAndAKeyLetGoThereIsUp) {
    ASSERT_NO_FATAL_FAILURE(StartTheStory());
    std::vector<int> first;
    ASSERT_TRUE(WaitForLine({}, &first)) << "the first line did not come";

    // The wait of 3 seconds begins; the menu comes over it for 4 seconds. Once the menu has gone
    // the first line still stands: most of the wait is still to come.
    driver_->Tap(XK_Return, 60ms);
    Pause(300ms);
    driver_->Tap(XK_Escape, 60ms);
    Pause(4000ms);
    driver_->Click(2, 2, 3);
    Pause(500ms);
    EXPECT_LT(Apart(TextBands(), first), 0.06) << "the wait ran out under the menu";
    std::vector<int> second;
    ASSERT_TRUE(WaitForLine(first, &second)) << "the line after the wait did not come";

    // Space held hides the window; the menu opened by the right button takes the keys, Space is
    // let go under it, and the window is back once the menu has closed.
    driver_->KeyDown(XK_space);
    ASSERT_TRUE(WaitUntil([&] { return Sum(TextBands()) < 20; })) << "Space did not hide the window";
    driver_->Click(400, 300, 3);
    Pause(800ms);
    driver_->KeyUp(XK_space);
    Pause(800ms);
    driver_->Click(2, 2, 3);
    EXPECT_TRUE(WaitUntil([&] { return Apart(TextBands(), second) < 0.06; })) << "the window stayed hidden";
}

}  // namespace
}  // namespace under_screens_test

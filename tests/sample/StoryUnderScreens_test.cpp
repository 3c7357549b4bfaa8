// The program played at a small scene made from the sample (build/tests/scene-game: a short line,
// a wait of 3 seconds, a long line), the way a player meets the in-game menu over the story: the
// wait stands while the menu stands and goes on after it, and the message window hidden by a held
// Space comes back once the menu has closed when Space was let go under it. What the story shows
// is read from the window's pixels.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SystemPaths.h"
#include "engine/platform/Utf8.h"
#include "game/story/Config.h"
#include "support/TempFolder.h"
#include "tests/sample/GameDriver.h"

namespace under_screens_test {
namespace {

using namespace std::chrono_literals;
using kestrin_test::GameDriver;
using kestrin_test::Pause;
using Clock = std::chrono::steady_clock;

// The bound of every wait on what the program shows: a guard against a program that hangs, never
// one that is slow.
constexpr std::chrono::milliseconds kGuard = 2min;

class StoryUnderScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("KESTRIN_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        driver_ = std::make_unique<GameDriver>(bin, KESTRIN_SCENE_GAME_DIR, folder_.Path());
        qel::SetSystemString(qel::AppDataFolder, folder_.EnginePath("appdata").c_str());
        std::filesystem::create_directories(driver_->UserFolder());
        // Fast text, no automatic advance, silence; Space hides the window while held.
        avg::LoadConfig();
        avg::ConfigGlobals.audio.auto_continue = false;
        avg::ConfigGlobals.graphics.text_speed = 2000;
        avg::ConfigGlobals.audio.bgm = 0;
        avg::ConfigGlobals.audio.voice = 0;
        avg::ConfigGlobals.space_key = avg::config::KeyHideMessage;
        ASSERT_TRUE(avg::SaveConfig());
    }

    void TearDown() override {
        if (HasFailure()) {
            driver_->SavePicture(folder_.Path().parent_path() / "kestrin-under-screens-failure.ppm");
            for (const std::u16string& line : driver_->LogLines())
                std::printf("log: %s\n", qel::platform::EncodeUtf8(line).c_str());
            std::ifstream output(driver_->OutputPath());
            for (std::string line; std::getline(output, line);) std::printf("output: %s\n", line.c_str());
        }
    }

    template <typename Done>
    bool WaitUntil(Done done) {
        const auto end = Clock::now() + kGuard;
        while (!done()) {
            if (Clock::now() >= end || !driver_->IsRunning()) return false;
            Pause(20ms);
        }
        return true;
    }

    // The white of the message text in bands of 20 columns over the message box's text rows.
    std::vector<int> TextBands() { return driver_->CountPixelsInBands(30, 488, 770, 560, 20, 0xFFFFFF, 24); }
    static int Sum(const std::vector<int>& bands) {
        int sum = 0;
        for (int band : bands) sum += band;
        return sum;
    }
    static double Apart(const std::vector<int>& a, const std::vector<int>& b) { return GameDriver::BandsApart(a, b); }
    // Waits for a line of text that stands (the same a moment later) other than the one before.
    bool WaitForLine(const std::vector<int>& before, std::vector<int>* line) {
        return WaitUntil([&] {
            *line = TextBands();
            if (Sum(*line) < 100 || Apart(*line, before) < 0.12) return false;
            Pause(300ms);
            return Apart(TextBands(), *line) < 0.02;
        });
    }

    kestrin_test::TempFolder folder_;
    std::unique_ptr<GameDriver> driver_;
};

TEST_F(StoryUnderScreensTest, TheWaitStandsUnderTheMenuAndAKeyLetGoThereIsUp) {
    ASSERT_TRUE(driver_->Start()) << driver_->Error();
    ASSERT_GE(driver_->WaitForLogLine(u"影片解码线程已退出！", kGuard), 0) << "the logo did not end";
    Pause(2500ms);
    driver_->MovePointer(2, 2);
    driver_->Tap(XK_Shift_L);  // past the title's press-any-key stage
    Pause(1000ms);
    driver_->Tap(XK_Return);  // START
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

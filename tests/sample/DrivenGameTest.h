#pragma once
// The fixture of the tests that play a game folder through the program as a player does: a driver
// on a folder of the test's own, the game's user files read and written through the game's own
// code, and on a failure the window's picture, the log and the program's output kept. With the
// waits and the moves through the in-game menu that these plays share.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SystemPaths.h"
#include "engine/platform/Utf8.h"
#include "game/story/Config.h"
#include "support/TempFolder.h"
#include "tests/sample/GameDriver.h"

namespace kestrin_test {

// The bound of every wait on what the program shows: a guard that catches a program that hangs,
// never one that is slow (a loaded machine draws few frames a second).
inline constexpr std::chrono::milliseconds kGuard = std::chrono::minutes(2);
// The title's main page: the load button, left of start.
inline constexpr int kLoadButton = 1;
// The warm pixels of the selection's bar behind a title strip's caption, at the least.
inline constexpr int kSelectedWarmPixels = 300;
// The in-game menu's column, from the top: message log, save, load, ...
inline constexpr int kMenuSave = 1;
inline constexpr int kMenuLoad = 2;
// The save and load lists: the second slot's row (the first lies against the list's border).
inline constexpr int kSlotRowX = 100;
inline constexpr int kSlotRowY = 246;

class DrivenGameTest : public ::testing::Test {
protected:
    // game_folder: the game the program plays. failure_picture: the file, beside the test's
    // folder, that a failure leaves the window's picture in. wait_step: how often a wait looks.
    DrivenGameTest(std::filesystem::path game_folder, std::string failure_picture, std::chrono::milliseconds wait_step)
        : game_folder_(std::move(game_folder)), failure_picture_(std::move(failure_picture)), wait_step_(wait_step) {}

    void SetUp() override {
        const char* bin = std::getenv("KESTRIN_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        driver_ = std::make_unique<GameDriver>(bin, game_folder_, folder_.Path());
        qel::SetSystemString(qel::AppDataFolder, folder_.EnginePath("appdata").c_str());
        std::filesystem::create_directories(driver_->UserFolder());
    }

    void TearDown() override {
        if (!HasFailure() || driver_ == nullptr) return;
        driver_->SavePicture(folder_.Path().parent_path() / failure_picture_);
        for (const std::u16string& line : driver_->LogLines())
            std::printf("log: %s\n", qel::platform::EncodeUtf8(line).c_str());
        std::ifstream output(driver_->OutputPath());
        for (std::string line; std::getline(output, line);) std::printf("output: %s\n", line.c_str());
    }

    // Waits, while the program runs, until done holds; false once the guard has passed.
    template <typename Done>
    bool WaitUntil(Done done) {
        const auto end = std::chrono::steady_clock::now() + kGuard;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end || !driver_->IsRunning()) return false;
            Pause(wait_step_);
        }
        return true;
    }

    // Waits for bands of pixels (as read gives them) that differ from before and stand, the same
    // a moment later: a new line or page has come and is typed out.
    template <typename Read>
    bool WaitForNewBands(Read read, const std::vector<int>& before, std::vector<int>* bands) {
        return WaitUntil([&] {
            *bands = read();
            if (Sum(*bands) < 100 || Apart(*bands, before) < 0.12) return false;
            Pause(std::chrono::milliseconds(300));
            return Apart(read(), *bands) < 0.02;
        });
    }

    // The white of the message text in bands of 20 columns over the message box's text rows,
    // from left to right, about a character each: lines of about the same length still differ.
    std::vector<int> TextBands() { return driver_->CountPixelsInBands(30, 488, 770, 560, 20, 0xFFFFFF, 24); }
    // Waits for a line of text that stands (the same a moment later) other than the one before.
    bool WaitForLine(const std::vector<int>& before, std::vector<int>* line) {
        return WaitForNewBands([this] { return TextBands(); }, before, line);
    }

    // Fast text, no automatic advance, silence, read from the user folder: each line stands until
    // the test reads on. The caller changes more and saves them.
    static void LoadQuietSettings() {
        avg::LoadConfig();
        avg::ConfigGlobals.audio.auto_continue = false;
        avg::ConfigGlobals.graphics.text_speed = 2000;
        avg::ConfigGlobals.audio.bgm = 0;
        avg::ConfigGlobals.audio.voice = 0;
    }

    // Starts the program and, once its logo has ended, presses START on the title.
    void StartTheStory() {
        ASSERT_TRUE(driver_->Start()) << driver_->Error();
        ASSERT_GE(driver_->WaitForLogLine(u"影片解码线程已退出！", kGuard), 0) << "the logo did not end";
        Pause(std::chrono::milliseconds(2500));
        driver_->MovePointer(2, 2);
        driver_->Tap(XK_Shift_L);  // past the title's press-any-key stage
        Pause(std::chrono::milliseconds(1000));
        driver_->Tap(XK_Return);  // START
    }

    static int Sum(const std::vector<int>& bands) {
        int sum = 0;
        for (int band : bands) sum += band;
        return sum;
    }
    static double Apart(const std::vector<int>& a, const std::vector<int>& b) { return GameDriver::BandsApart(a, b); }

    // Opens the in-game menu and the screen of its entry (counted from the top).
    void OpenMenuEntry(int entry) {
        driver_->Tap(XK_Escape);
        Pause(std::chrono::milliseconds(800));
        for (int i = 0; i < entry; ++i) driver_->Tap(XK_Down);
        Pause(std::chrono::milliseconds(200));
        driver_->Tap(XK_Return);
        Pause(std::chrono::milliseconds(1000));
    }
    // Each right click goes back one screen.
    void GoBack(int screens) {
        for (int i = 0; i < screens; ++i) {
            driver_->Click(2, 2, 3);
            Pause(std::chrono::milliseconds(800));
        }
    }

    // Starts the program and waits through the logo to the title.
    void StartToTitle() {
        ASSERT_TRUE(driver_->Start()) << driver_->Error();
        ASSERT_GE(driver_->WaitForLogLine(u"影片解码线程已退出！", kGuard), 0) << "the logo did not end";
        Pause(std::chrono::milliseconds(1500));
        ASSERT_TRUE(WaitUntil([&] { return LooksLikeTitle(); }));
        // The title's pictures, loaded when the logo hands over, fill the window: no pixel is
        // left black.
        EXPECT_TRUE(WaitUntil([&] { return driver_->CountPixelsNear(0, 0, 800, 600, 0x000000, 8) == 0; }))
            << "the title's pictures are not drawn";
        ToMainPage();
    }

    // A key that does nothing on the title's main page, and leaves its press-any-key stage.
    void ToMainPage() {
        driver_->MovePointer(2, 2);
        driver_->Tap(XK_Shift_L);
        Pause(std::chrono::milliseconds(800));
    }

    // The title screen, whatever its pictures: the version text in its own blue in the
    // bottom-left corner, which no other screen draws.
    bool LooksLikeTitle() { return driver_->CountPixelsNear(0, 560, 80, 600, 0x166BC4, 40) >= 20; }

    // The title's menu strips on screen: runs of pixel columns that hold the strips' light
    // captions at the height where every caption has letters (5 on the main page, 6 on the
    // extras page, 3 on the load page); -1 when the window cannot be read. A run counts from 6
    // columns on: a twinkling star that drifts over the place is lighter only in its narrow
    // upright arm.
    int TitleStrips() {
        std::vector<TitleStrip> strips;
        return ReadTitleStrips(strips) ? static_cast<int>(strips.size()) : -1;
    }
    // The selected strip, counted from the right (the start button's place on the main page): the
    // one drawn over the warm bar of the selection; -1 when none is, or the window cannot be read.
    int SelectedStrip() {
        std::vector<TitleStrip> strips;
        if (!ReadTitleStrips(strips) || strips.empty()) return -1;
        const auto warmest = std::max_element(strips.begin(), strips.end(),
                                              [](const TitleStrip& a, const TitleStrip& b) { return a.warm < b.warm; });
        if (warmest->warm < kSelectedWarmPixels) return -1;
        return static_cast<int>(strips.end() - warmest) - 1;
    }
    // A strip's columns [left, right) and the warm pixels of the selection's bar among them.
    struct TitleStrip {
        int left = 0;
        int right = 0;
        int warm = 0;
    };
    // The strips from the left; false when the window cannot be read.
    bool ReadTitleStrips(std::vector<TitleStrip>& strips) {
        strips.clear();
        std::vector<unsigned long> pixels;
        int width = 0, height = 0;
        if (!driver_->ReadPixels(pixels, width, height) || width < 700 || height < 480) return false;
        int run = 0;
        for (int x = 300; x < 700; ++x) {
            int light = 0;
            int warm = 0;
            for (int y = 360; y < 480; ++y) {
                const unsigned long pixel = pixels[static_cast<size_t>(y * width + x)];
                const int red = int(pixel >> 16 & 0xFF), green = int(pixel >> 8 & 0xFF), blue = int(pixel & 0xFF);
                // The petals that drift over the place are pink: red and blue above green.
                const bool pink = red > green + 12 && blue > green + 8;
                light += red > 150 && green > 150 && blue > 150 && !pink;
                warm += red > 60 && red >= blue + 25;
            }
            run = light > 3 ? run + 1 : 0;
            if (run == 6) strips.push_back({x - 5, x - 5, 0});
            if (run >= 6) {
                strips.back().right = x + 1;
                strips.back().warm += warm;
            }
        }
        return true;
    }
    // Waits until the title shows that many strips (a page change takes a moment).
    bool WaitForTitleStrips(int strips) {
        return WaitUntil([&] { return TitleStrips() == strips; });
    }
    // The selection moved to that strip (counted from the right). Each key waits for the one
    // before it to show: two taps that come between the same two frames would count as one.
    bool WaitForSelectedStrip(int from_right) {
        return WaitUntil([&] { return SelectedStrip() == from_right; });
    }
    // The page's buttons from the selected one leftwards: the one that many places left of it.
    void PressTitleButton(int left_of_selected) {
        const int selected = SelectedStrip();
        for (int i = 1; i <= left_of_selected; ++i) {
            driver_->Tap(XK_Left);
            ASSERT_TRUE(WaitForSelectedStrip(selected + i)) << "the selection did not move left";
        }
        driver_->Tap(XK_Return);
        Pause(std::chrono::milliseconds(800));
    }

    // From the title's main page: LOAD, its JUMP, and on the shortcut screen the chapter of that
    // row (0 the first), entered.
    void JumpToChapter(int row) {
        PressTitleButton(kLoadButton);
        ASSERT_TRUE(WaitForTitleStrips(3)) << "the load page did not open";
        PressTitleButton(1);  // the shortcut screen, left of the selected load button
        // The shortcut screen's rows, 26 pixels apart from y 216; the focused one lies on a gold bar.
        const auto focused_row = [&] {
            std::vector<unsigned long> pixels;
            int width = 0, height = 0;
            if (!driver_->ReadPixels(pixels, width, height) || width < 800 || height < 600) return -1;
            for (int at = 0; at < 3; ++at) {
                int warm = 0;
                for (int y = 216 + 26 * at; y < 240 + 26 * at; ++y)
                    for (int x = 20; x < 760; ++x) {
                        const unsigned long pixel = pixels[static_cast<size_t>(y * width + x)];
                        warm += int(pixel >> 16 & 0xFF) > int(pixel & 0xFF) + 60;
                    }
                if (warm > 1000) return at;
            }
            return -1;
        };
        ASSERT_TRUE(WaitUntil([&] { return focused_row() == 0; })) << "the shortcut screen did not open";
        for (int at = 1; at <= row; ++at) {
            driver_->Tap(XK_Down);
            ASSERT_TRUE(WaitUntil([&] { return focused_row() == at; })) << "the focus did not move down";
        }
        driver_->Tap(XK_Return);
    }

    // The game saved through the in-game menu into the empty slot of that row, and both screens
    // left again.
    void SaveIntoEmptySlot(int row_y, const char* file) {
        const std::filesystem::path slot = driver_->UserFolder() / file;
        ASSERT_FALSE(std::filesystem::exists(slot));
        OpenMenuEntry(kMenuSave);
        driver_->Click(kSlotRowX, row_y);
        ASSERT_TRUE(driver_->WaitForFileChange(slot, std::filesystem::file_time_type::min(), kGuard))
            << "the save screen wrote no slot " << file;
        Pause(std::chrono::milliseconds(500));
        GoBack(2);  // the save screen, then the menu
    }

    // The chapter's title, in white in the top-left corner of the stage for its first seconds.
    bool ChapterTitleShows() { return driver_->CountPixelsNear(0, 0, 400, 80, 0xFFFFFF, 16) >= 100; }

    TempFolder folder_;
    std::unique_ptr<GameDriver> driver_;

private:
    std::filesystem::path game_folder_;
    std::string failure_picture_;
    std::chrono::milliseconds wait_step_;
};

}  // namespace kestrin_test

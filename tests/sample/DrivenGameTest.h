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

    TempFolder folder_;
    std::unique_ptr<GameDriver> driver_;

private:
    std::filesystem::path game_folder_;
    std::string failure_picture_;
    std::chrono::milliseconds wait_step_;
};

}  // namespace kestrin_test

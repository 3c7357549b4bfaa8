/*
 * Checks two start-up steps of SystemInitInfo. Complete fills in a screen size and a window title
 * that were left empty. CheckSingleInstance refuses a second running copy of the same game by
 * taking a per-game lock file in the folder named by XDG_RUNTIME_DIR. The fixture points that
 * variable at a temporary folder, so every lock file lands there and goes away with it.
 */
#include "engine/app/SystemInitInfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "support/LogRecorder.h"
#include "support/TempFolder.h"

using namespace qel;

namespace {

// Only a fully unset size (0x0) becomes 640x480; a single zero side, as in 0x600 or 800x0, is
// kept. An empty title takes the game name, so a game with no name keeps an empty title.
TEST(SystemInitInfo, CompleteFillsTheScreenSizeAndTheTitle) {
    struct Case {
        int width, height;
        const char16_t* game_name;
        const char16_t* title;
        int expected_width, expected_height;
        const char16_t* expected_title;
    } cases[] = {
        {0, 0, u"游戏", u"", 640, 480, u"游戏"},
        {0, 600, u"游戏", u"窗口", 0, 600, u"窗口"},
        {800, 0, u"", u"", 800, 0, u""},
    };
    for (const Case& c : cases) {
        SystemInitInfo info;
        info.graphics.screen_width = c.width;
        info.graphics.screen_height = c.height;
        info.info.game_name = c.game_name;
        info.window.title = c.title;
        info.Complete();
        EXPECT_EQ(info.graphics.screen_width, c.expected_width);
        EXPECT_EQ(info.graphics.screen_height, c.expected_height);
        EXPECT_EQ(info.window.title, String(c.expected_title));
    }
}

class SingleInstance : public ::testing::Test {
protected:
    // The third argument 1 makes setenv overwrite any value inherited from the environment.
    void SetUp() override { setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }
    // Each description stands for one running copy and lives on the heap, so a test can destroy it
    // with reset() to release the lock it holds.
    static std::unique_ptr<SystemInitInfo> Copy(const char16_t* name, bool multi_instance = false) {
        auto info = std::make_unique<SystemInitInfo>();
        info->info.game_name = name;
        info->multi_instance = multi_instance;
        return info;
    }

    kestrin_test::TempFolder folder;
    test::LogRecorder log;
};

TEST_F(SingleInstance, ASecondCopyIsRefusedWhileTheFirstRuns) {
    auto first = Copy(u"星之轨迹");
    ASSERT_TRUE(CheckSingleInstance(first.get()));
    ASSERT_TRUE(first->mutex && first->mutex->IsHeld());
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "星之轨迹.lock"));
    EXPECT_TRUE(log.Errors().empty());

    auto second = Copy(u"星之轨迹");
    // The refusal logs exactly one error line; the first copy's success left the log empty.
    EXPECT_FALSE(CheckSingleInstance(second.get()));
    EXPECT_EQ(log.Errors(), (std::vector<std::u16string>{u"本程序不允许重复启动,请关闭前一个。"}));
    // Another game, copies that allow each other and unnamed games are not refused.
    EXPECT_TRUE(CheckSingleInstance(Copy(u"另一个游戏").get()));
    EXPECT_TRUE(CheckSingleInstance(Copy(u"星之轨迹", true).get()));
    auto unnamed = Copy(u"");
    EXPECT_TRUE(CheckSingleInstance(unnamed.get()));
    // A game with no name takes no lock at all.
    EXPECT_FALSE(unnamed->mutex);

    // The lock goes with the description that held it.
    first.reset();
    // Destroying the first description freed its lock, so the description that was refused before
    // now succeeds.
    EXPECT_TRUE(CheckSingleInstance(second.get()));
}

// Each '/' in the game name becomes '_', so the path "../上一层/游戏" yields the single file
// ".._上一层_游戏.lock" directly inside the lock folder.
TEST_F(SingleInstance, NamesNeverLeaveTheLockFolder) {
    auto info = Copy(u"../上一层/游戏");
    ASSERT_TRUE(CheckSingleInstance(info.get()));
    std::filesystem::path path = info->mutex->Path();
    EXPECT_EQ(path.parent_path(), folder.Path());
    EXPECT_EQ(path.filename().string(), ".._上一层_游戏.lock");
}

}  // namespace

// The sample's second chapter, reached through the title's shortcut, saved through the in-game
// menu while a background fades in (the station, 0.45 s into its fade; the chapter's first
// picture, at once after the jump) and loaded again through the menu: the loaded stage is the one
// that stands once the fade has ended in play, with the line that follows the fade. What the
// story shows is read from the window's pixels; that the save came while the fade stood, from the
// saved game.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/TDFNode.h"
#include "game/story/SaveGame.h"
#include "game/story/SystemFlag.h"
#include "tests/sample/DrivenGameTest.h"

namespace fade_save_test {
namespace {

using namespace std::chrono_literals;
using kestrin_test::GameDriver;
using kestrin_test::kMenuLoad;
using kestrin_test::kSlotRowX;
using kestrin_test::kSlotRowY;
using kestrin_test::Pause;

constexpr int kChapterTwo = 1;  // the shortcut screen's row

class SaveDuringFadeTest : public kestrin_test::DrivenGameTest {
protected:
    SaveDuringFadeTest() : DrivenGameTest(KESTRIN_GAME_DIR, "kestrin-fade-save-failure.ppm", 20ms) {}

    // The shortcut into the second chapter is open once the extras are.
    void SetUp() override {
        DrivenGameTest::SetUp();
        if (HasFatalFailure()) return;
        LoadQuietSettings();
        ASSERT_TRUE(avg::SaveConfig());
        avg::LoadSystemFlag();
        avg::SetSystemFlag(u"SF_OMAKE_ENA", 1);
        ASSERT_TRUE(avg::SaveSystemFlag());
        ASSERT_NO_FATAL_FAILURE(StartToTitle());
        ASSERT_NO_FATAL_FAILURE(JumpToChapter(kChapterTwo));
    }

    // The stage between the captions at the top and the message box: the glance's cell rows 5 to
    // 16 (25 pixels each).
    std::vector<unsigned char> Stage() {
        const std::vector<unsigned char> glance = driver_->Glance();
        constexpr size_t kRow = 32 * 3;
        if (glance.size() < 17 * kRow) return {};
        return std::vector<unsigned char>(glance.begin() + 5 * kRow, glance.begin() + 17 * kRow);
    }

    // The game saved into the second slot, and what the save says of where its load goes on: a
    // save while a fade stands goes on from the engine's frames at once, with no rest of a WAIT.
    void SaveWhileTheFadeStands() {
        ASSERT_NO_FATAL_FAILURE(SaveIntoEmptySlot(kSlotRowY, "2.save"));
        qel::TDFNode root;
        ASSERT_TRUE(root.LoadFromFile(avg::GetSaveFilePath(qel::String(u"2"), u".save").GetText()));
        int32_t resume = 0;
        ASSERT_TRUE(root.GetInt32(avg::kResumeNode, resume));
        ASSERT_EQ(resume, int32_t(avg::LoadResume::Frames)) << "the save did not come while the fade stood";
        ASSERT_EQ(root.FindChild(qel::String(avg::kWaitLeftNode)), nullptr) << "the save came before the fade";
    }

    // Play goes on from the menu to the line after the fade, over the stage the fade leads to;
    // the slot, loaded through the menu, brings back that line over that stage.
    void LoadAndCompareWithPlay() {
        std::vector<int> line;
        ASSERT_TRUE(WaitForLine({}, &line)) << "the line after the fade did not come";
        const std::vector<unsigned char> played = Stage();
        OpenMenuEntry(kMenuLoad);
        driver_->Click(kSlotRowX, kSlotRowY);
        Pause(1500ms);
        std::vector<int> loaded_line;
        ASSERT_TRUE(WaitUntil([&] {
            loaded_line = TextBands();
            return Sum(loaded_line) >= 100 && Apart(loaded_line, line) < 0.06;
        })) << "the loaded game shows another line";
        Pause(300ms);
        const double likeness = GameDriver::Likeness(Stage(), played);
        EXPECT_GT(likeness, 0.8) << "the loaded stage is not the one the fade ended on in play: " << likeness;
    }
};

// The second line's click hides the window for 0.2 s, then the station fades in over 1.2 s under
// the rain; the menu comes 0.45 s into the fade, 0.65 s after the key went down.
TEST_F(SaveDuringFadeTest, ASaveDuringTheFadeToTheStationLoadsTheStation) {
    std::vector<int> first, second;
    ASSERT_TRUE(WaitForLine({}, &first)) << "the chapter's first line did not come";
    driver_->Tap(XK_Return, 60ms);
    ASSERT_TRUE(WaitForLine(first, &second)) << "the chapter's second line did not come";
    driver_->Tap(XK_Return, 60ms);
    Pause(590ms);
    ASSERT_NO_FATAL_FAILURE(SaveWhileTheFadeStands());
    ASSERT_NO_FATAL_FAILURE(LoadAndCompareWithPlay());
    driver_->Kill();
}

// The chapter opens on a dark blue ground onto which its first picture fades in over a second;
// the menu comes as soon as the chapter's title shows.
TEST_F(SaveDuringFadeTest, ASaveRightAfterTheJumpLoadsTheChaptersFirstPicture) {
    ASSERT_TRUE(WaitUntil([&] { return ChapterTitleShows(); })) << "the jump shows no chapter title";
    ASSERT_NO_FATAL_FAILURE(SaveWhileTheFadeStands());
    ASSERT_NO_FATAL_FAILURE(LoadAndCompareWithPlay());
    driver_->Kill();
}

}  // namespace
}  // namespace fade_save_test

// The story's clock, and the story standing under a screen called over it: a wait, a fade, a
// transition, a face, the picture message and the chapter title stand while the screen stands and
// go on from where they stood once it has gone; a wait brought back by a load does the same, and a
// save made under the screen holds the line that stood and the stage that each fade standing
// there leads to.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "game/story/BackManage.h"
#include "game/story/ChapterTable.h"
#include "game/story/CharManage.h"
#include "game/story/CharacterTable.h"
#include "game/story/FadingLabel.h"
#include "game/story/MessageOverlays.h"
#include "game/story/MessageSkin.h"
#include "game/story/PictureBuffer.h"
#include "game/story/SaveGame.h"
#include "game/story/StoryClock.h"
#include "gui/WidgetFonts.h"
#include "story/EffectFixture.h"
#include "story/SaveGameFixture.h"
#include "support/GLContext.h"

namespace story_test {
namespace {

TEST(StoryClock, StandsFromTheFirstHoldToTheLastReleaseAndComesLevelWithoutAStory) {
    qel::test::SteppedClock clock;
    avg::EnterStoryClock();
    EXPECT_DOUBLE_EQ(avg::GetStoryTime(), qel::GetDoubleTime());
    avg::HoldStoryTime();
    const double stood_at = avg::GetStoryTime();
    avg::HoldStoryTime();
    clock.AdvanceMilliseconds(1000);
    avg::ReleaseStoryTime();
    clock.AdvanceMilliseconds(1000);
    EXPECT_TRUE(avg::IsStoryTimeHeld());
    EXPECT_DOUBLE_EQ(avg::GetStoryTime(), stood_at);
    avg::ReleaseStoryTime();
    avg::ReleaseStoryTime();  // one release too many changes nothing
    EXPECT_FALSE(avg::IsStoryTimeHeld());
    clock.AdvanceMilliseconds(500);
    EXPECT_NEAR(avg::GetStoryTime(), stood_at + 0.5, 1e-6);
    EXPECT_NEAR(qel::GetDoubleTime() - avg::GetStoryTime(), 2.0, 1e-6);
    avg::LeaveStoryClock();
    EXPECT_DOUBLE_EQ(avg::GetStoryTime(), qel::GetDoubleTime());
}

constexpr double kFrame = 1000.0 / 60;

class StoryClockTest : public SaveGameTest {
protected:
    void SetUp() override {
        SaveGameTest::SetUp();
        UseTestContext();
        ASSERT_FALSE(HasFatalFailure());
        avg::LargeMessageFont = std::make_unique<qel::test::CodeFont>(40);
        avg::MessageFont = std::make_unique<qel::test::CodeFont>(20);
        avg::CreatePictureBuffer();
        // The mask of the cover: a ramp, the mask value the column.
        std::vector<uint8_t> ramp;
        for (int x = 0; x < 256; ++x) ramp.push_back(uint8_t(x));
        data_.Add(u"FadeImage\\files.list", Ascii("ramp.tex\r\n"));
        data_.Add(u"FadeImage\\ramp.tex", SingleImage(256, 1, 1, ramp));
    }

    void StartScript(const std::u16string& text) { Start({{u"main", text}}, {}, data_); }

    // Frames of the main loop with their drawing, for that many seconds of the clock.
    void Run(double seconds) {
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
            Frame(kFrame);
            if (flow_->GetActiveObject() != nullptr) flow_->Draw();
        }
    }

    // A screen called over the active unit (as the menu, the history and a pop-up are, or with
    // call_hidden as a movie is), and its return.
    void Cover(bool call_hidden) {
        auto* screen = new qel::FlowObject;
        if (call_hidden) {
            flow_->CallObject(screen);
        } else {
            flow_->CallOverlayObject(screen);
        }
        flow_->UpdateState();
        ASSERT_EQ(flow_->GetActiveObject(), screen);
    }
    void Uncover() {
        flow_->ReturnObject();
        flow_->UpdateState();
        ASSERT_NE(dynamic_cast<avg::GameUnit*>(flow_->GetActiveObject()), nullptr);
    }

    const avg::FadingLabel* Caption() const {
        const auto& inside = Unit()->objects.GetObjects();
        for (int32_t i = 0; i < inside.GetCount(); ++i)
            if (const auto* label = dynamic_cast<const avg::FadingLabel*>(inside.GetObject(i))) return label;
        return nullptr;
    }

    static std::vector<uint8_t> Canvas() {
        return qel::test::ReadCanvasRGBA(0, 0, qel::test::kCanvasWidth, qel::test::kCanvasHeight);
    }
    // The pixels of two canvases whose colours differ by more than a step of rounding.
    static int PixelsApart(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        if (a.size() != b.size()) return -1;
        int apart = 0;
        for (size_t i = 0; i + 3 < a.size(); i += 4)
            apart += std::abs(a[i] - b[i]) > 8 || std::abs(a[i + 1] - b[i + 1]) > 8 || std::abs(a[i + 2] - b[i + 2]) > 8;
        return apart;
    }

    ArchiveFiles data_;
};

// Each takes time and is followed by the line "after"; a quarter of a second into it a screen comes
// over the story for three seconds: under it nothing of the stage moves and the line does not
// come; after it the rest of the time passes before the line comes, not sooner.
TEST_F(StoryClockTest, WhatTakesTimeStandsUnderAScreenAndGoesOnFromWhereItStood) {
    struct Case {
        const char* what;
        std::u16string commands;
        double seconds;
        // A value of the stage that moves while it runs; none for a wait alone.
        std::function<double(avg::GameUnit&)> stage;
    };
    const Case cases[] = {
        {"a wait", u"WAIT(1);", 1.0, nullptr},
        {"a background's fade", u"FadeBackground(0, \"BG\", 1);", 1.0,
         [](avg::GameUnit& unit) { return unit.back_manage->incoming != nullptr ? unit.back_manage->incoming->alpha : -1.0f; }},
        {"a character's fade", u"FadeCharacter(0, \"AB01\");", 0.75,
         [](avg::GameUnit& unit) { return unit.char_manage->incoming[0] != nullptr ? unit.char_manage->incoming[0]->alpha : -1.0f; }},
        // The cover ends in a wait of a tenth of a second.
        {"the mask transition", u"FadeCover(0, 0, 0, 0, 1, 1);", 1.1, nullptr},
        {"a face", u"SetFace(0, \"BG_WHITE\"); SetFaceToAlpha(0, 1); StartFace(0, 2); WAIT(1);", 1.0,
         [](avg::GameUnit& unit) { return unit.char_manage->faces[0]->progress; }},
        {"the picture message", u"CreateImageMessage(2, \"LETTER\", 0.1, 0.3, 0.8, 0.4); ShowImageMessage(0); WAIT(1);",
         1.0, [](avg::GameUnit& unit) {
             const avg::ImageMessage* letter = unit.dialog_box->GetImageMessage();
             return letter != nullptr ? letter->cells[0].alpha : -1.0f;
         }},
        {"the chapter's title", u"WAIT(1);", 1.0, [this](avg::GameUnit&) {
             const avg::FadingLabel* title = Caption();
             return title != nullptr ? title->Alpha : -1.0f;
         }},
    };
    constexpr double kBefore = 0.25;
    for (bool call_hidden : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (call_hidden ? ", under a screen that hides the story" : ""));
            avg::data::SetChapter(u"Route", u"Chapter One", u"main");
            StartScript(u"func main() { " + c.commands + u" MSG(\"after\"); HOLD(); }");
            Run(kBefore);
            ASSERT_NE(Unit()->state, avg::gsMessage);
            const double before = c.stage ? c.stage(*Unit()) : 0.0;
            if (c.stage) {
                ASSERT_GT(before, 0.0);
            }
            const int state = Unit()->state;
            Cover(call_hidden);
            Run(3.0);
            EXPECT_NE(Message(), u"after");
            EXPECT_EQ(Unit()->state, state);
            if (c.stage) {
                EXPECT_FLOAT_EQ(c.stage(*Unit()), before);
            }
            Uncover();
            const double rest = c.seconds - kBefore;
            Run(rest - 0.1);
            EXPECT_NE(Message(), u"after") << "the rest was lost";
            if (c.stage) {
                EXPECT_NE(c.stage(*Unit()), before) << "it did not go on";
            }
            Run(0.2);
            EXPECT_EQ(Message(), u"after") << "the rest took longer than it had left";
            flow_.reset();
            avg::CloseArchives();
        }
    }
}

// A game saved at a wait and loaded waits out the rest of it; the rest stands under a screen too.
TEST_F(StoryClockTest, AWaitBroughtBackByALoadStandsUnderAScreen) {
    StartScript(u"func main() { WAIT(2); MSG(\"after\"); HOLD(); }");
    Run(0.5);
    ASSERT_EQ(unit_->state, avg::gsWait);
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"40"), false, false));
    flow_.reset();
    ASSERT_TRUE(Load(u"40"));
    avg::GameUnit* loaded = Unit();
    Run(0.25);
    Cover(false);
    Run(3.0);
    EXPECT_EQ(loaded->state, avg::gsWait);
    Uncover();
    Run(1.1);
    EXPECT_NE(Message(), u"after") << "the rest of the loaded wait was lost";
    Run(0.3);
    EXPECT_EQ(Message(), u"after");
}

// A save made under a screen while a fade of the stage stands holds the stage that fade leads to:
// loaded, the story goes on after the fading command from there, and what it shows at the line
// after is what play shows there once the fade has ended. Each fade is followed by what a story
// would do next on the stage it leaves (a picture set again where one was cleared).
TEST_F(StoryClockTest, ASaveWhileAFadeStandsLoadsTheStageTheFadeLeadsTo) {
    struct Case {
        const char* what;
        std::u16string setup, fade, after;
    };
    const Case cases[] = {
        {"a background fading out", u"SetBackground(1, \"BG_WHITE\");", u"ClearBackground(1, 1);",
         u"SetBackground(1, \"BG_WHITE\");"},
        {"a character fading in over another", u"SetCharacter(0, \"AI01\");", u"FadeCharacter(0, \"AI02\");", u""},
        {"a character fading into an empty place", u"", u"FadeCharacter(1, \"AI02\");", u""},
        {"a character fading out", u"SetCharacter(0, \"AI01\");", u"ClearCharacter(0);",
         u"SetCharacter(0, \"AI02\");"},
        {"every character fading out", u"SetCharacter(0, \"AI01\"); SetCharacter(2, \"AI01\");",
         u"ClearCharacterAll();", u"SetCharacter(2, \"AI02\");"},
        {"a face", u"SetFace(0, \"BG_WHITE\"); SetFaceToAlpha(0, 1);", u"StartFace(0, 1); WAIT(1.5);", u""},
        {"the mask transition's cover", u"", u"FadeCover(0, 255, 255, 255, 1, 1);", u""},
        {"a cover that holds no script", u"CreateFade(0); SetFadeColor(0, 0, 255);", u"StartFade(1, 1, 1); WAIT(1.5);",
         u""},
    };
    data_.Add(u"Character\\AI\\AI01.KPT", SolidPicture(4, 4, {{255, 0, 0, 255}}));
    data_.Add(u"Character\\AI\\AI02.KPT", SolidPicture(4, 4, {{0, 255, 0, 255}}));
    avg::data::SetCharacter(u"AI", u"爱", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartScript(u"func main() { SetBackground(0, \"BG_BLACK\"); " + c.setup + c.fade + c.after +
                    u" MSG(\"after\"); HOLD(); }");
        avg::data::CharacterPictureBuffer =
            std::make_unique<avg::data::CharacterPictureCache>(avg::DataArchive.get(), 8);
        Run(0.45);
        ASSERT_NE(Message(), u"after");
        Cover(false);
        Run(0.5);
        ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"42"), false, false));
        Uncover();
        Run(2.0);
        ASSERT_EQ(Message(), u"after");
        const std::vector<uint8_t> played = Canvas();
        flow_.reset();
        ASSERT_TRUE(Load(u"42"));
        Run(2.0);
        EXPECT_EQ(Message(), u"after");
        EXPECT_EQ(PixelsApart(Canvas(), played), 0) << "the loaded stage is not the one play shows";
        flow_.reset();
        avg::data::CharacterPictureBuffer.reset();
        avg::CloseArchives();
    }
}

// A save made under a screen while a background fades holds the line that stood (with the
// picture the fade leads to), not the line that the fade's end would have brought.
TEST_F(StoryClockTest, ASaveUnderAScreenHoldsTheStageThatStood) {
    StartScript(u"func main() { MSG(\"old\"); FadeBackground(0, \"BG\", 1); MSG(\"new\"); HOLD(); }");
    Run(0.1);
    unit_->Advance();
    Run(0.25);
    Cover(false);
    Run(2.0);
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"41"), false, false));
    int32_t resume = -1;
    ASSERT_TRUE(ReadTree("41.save")->GetInt32(avg::kResumeNode, resume));
    EXPECT_EQ(resume, int32_t(avg::LoadResume::Frames));
    flow_.reset();
    ASSERT_TRUE(Load(u"41"));
    EXPECT_EQ(Message(), u"old");
}

}  // namespace
}  // namespace story_test

// The screens a player leaves standing, over the story or over the title, show frame by frame
// what drawing every frame shows, with still frames kept (the window shown whole, or in parts
// where it can): each scene is played on the stepped clock with every frame drawn in full, and
// again with still frames, comparing what the window shows after every frame. The pointer moves
// over the screens' buttons (one move from one button straight onto another among them) and keys
// move their selections; while a screen stands, most of its frames are not drawn whole.
#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/app/InputCodes.h"
#include "engine/app/StillFrames.h"
#include "engine/core/Random.h"
#include "engine/graphics/FontUnit.h"
#include "engine/gui/FadeObject.h"
#include "engine/gui/Label.h"
#include "engine/gui/ScrollBox.h"
#include "game/screens/Ablum.h"
#include "game/screens/HistoryUnit.h"
#include "game/screens/KSButton.h"
#include "game/screens/KSForm.h"
#include "game/screens/RecordScreens.h"
#include "game/screens/TitleScreenEntries.h"
#include "game/screens/VT3Button.h"
#include "game/screens/VT3Select.h"
#include "game/story/MessageSkin.h"
#include "game/story/PictureBuffer.h"
#include "game/story/SaveGame.h"
#include "graphics/FakeGlyphSource.h"
#include "screens/StoryScreenFixture.h"
#include "support/GLContext.h"
#include "support/KPTTrees.h"
#include "support/ShownWindow.h"

namespace screen_test {
namespace {

using Outcome = qel::StillFrames::Outcome;
using Tiles = qel::test::ShownWindow::Tiles;

struct Scene {
    bool over_title = false;  // the title screen at the start, else a story at its first message
    bool opaque_record_background = false;  // the save and load screens' background, RGB
    int frames = 0;
    // actions[frame] runs before that frame's update, as input would (and disturbs that frame).
    std::map<int, std::function<void()>> actions;
    // Stretches [from, to) of frames in which a screen stands with nothing but the pointer's
    // moves and keys (and their frames) disturbing it.
    std::vector<std::pair<int, int>> standing;
};

class StillScreensTest : public StoryScreenTest {
protected:
    void SetUp() override {
        StoryScreenTest::SetUp();
        for (char16_t c = u' '; c < 0x7F; ++c) glyphs_.AddGlyph(c, 6, 10, 1, 10, 10);
        system_texts = {u"MessageLog\tLog", u"SaveRecord\tSave", u"LoadRecord\tLoad", u"AutoPlay\tAuto",
                        u"Option\tOption",  u"MainMenu\tTitle",  u"Return\tBack",     u"Route\tRoute",
                        u"ChapterName\tChapter", u"BGM\tMusic",  u"MsgPos\tRead"};
    }
    void TearDown() override {
        avg::RemoveTitleScreenEntries();
        avg::FreeMessageSkin();
        qel::ClearFontUnits();
        StoryScreenTest::TearDown();
    }

    // WholeStack: every screen of the stack drawn every frame, bottom to top, hidden or not by the one
    // over it.
    enum class Mode { EveryFrame, Kept, KeptShownInParts, WholeStack };

    // The scene from its start, drawn as the mode says: what the window shows after each frame.
    std::vector<Tiles> Play(Mode mode, const Scene& scene, std::vector<Outcome>* outcomes) {
        flow_.reset();
        ArchiveFiles local;
        local.Add(u"MenuNormal.TEX", SolidTex(480, 40, {200, 180, 160, 255}))
            .Add(u"MenuSelect.TEX", SolidTex(480, 40, {255, 250, 240, 255}));
        ArchiveFiles data;
        data.Add(u"BG\\BGMANY.KPT", story_test::PatternPicture(8, 6, [](int32_t x, int32_t y) {
                return Pixel{uint8_t(30 * x), uint8_t(40 * y), uint8_t(200 - 20 * x), 255};
            }))
            .Add(u"System\\Cursor.TEX", SolidTex(256, 64, {250, 200, 40, 255}))
            .Add(u"System\\MessageBox_Normal.TEX", SolidTex(64, 64, {30, 60, 200, 200}))
            .Add(u"System\\SelectCursor.TEX", SolidTex(32, 32, {255, 90, 30, 255}))
            .Add(u"System\\SelectCurrent.TEX", SolidTex(64, 16, {40, 250, 120, 140}))
            .Add(u"System\\SelectBar.TEX", SolidTex(64, 16, {250, 250, 40, 120}))
            .Add(u"System\\SystemBox.TEX", TexPicture(64, 64, [](int32_t x, int32_t y) {
                     return Pixel{uint8_t(4 * x), 90, uint8_t(4 * y), 200};
                 }))
            .Add(u"System\\Frame.TEX", SolidTex(32, 32, {255, 255, 255, 255}))
            .Add(u"System\\Particle.TEX", TexPicture(64, 64, [](int32_t x, int32_t y) {
                     return Pixel{255, uint8_t(4 * y), uint8_t(4 * x), uint8_t(x < 32 ? 255 : 90)};
                 }))
            .Add(u"System\\PressAnyKey.TEX", SolidTex(128, 16, {255, 255, 255, 255}))
            .Add(u"System\\BackGround1.KPT", story_test::PatternPicture(800, 600, [](int32_t x, int32_t y) {
                     return Pixel{uint8_t(y / 3), uint8_t(x / 4), uint8_t((x / 50 + y / 50) % 2 == 0 ? 40 : 160), 255};
                 }));
        if (scene.opaque_record_background) {
            qel::test::KPTLayerRecipe layer;
            layer.width = 800;
            layer.height = 600;
            layer.color_type = 3;
            layer.pixels.reserve(size_t(800 * 600 * 3));
            for (int32_t y = 0; y < 600; ++y)
                for (int32_t x = 0; x < 800; ++x)
                    layer.pixels.insert(layer.pixels.end(), {uint8_t(x / 4), uint8_t(y / 3), uint8_t((x + y) / 8)});
            data.Add(u"System\\RecordBackground.KPT", qel::test::TreeToBytes(*qel::test::MakeKPTTree(800, 600, {layer})));
        }
        // The skin before the unit, whose labels take its fonts.
        Start({{u"main", u"func main() { SetBackground(0, \"BGMANY\"); MES(\"where now?\"); HOLD(); }"}}, local,
              data, [] {
                  avg::CreatePictureBuffer();
                  avg::InitMessageSkin();
              });
        avg::InstallTitleScreenEntries();
        qel::SetRandomSeed(7);
        if (scene.over_title) flow_->SetStartObject(new avg::StartMenu);

        qel::StillFrames still;
        still.SetDrawEveryFrame(mode == Mode::EveryFrame);
        qel::test::ShownWindow window(qel::test::kCanvasWidth, qel::test::kCanvasHeight);
        qel::StillFrames::ShowPart show_part;
        if (mode == Mode::KeptShownInParts) show_part = window.PartFunction();
        std::vector<Tiles> shown;
        for (int frame = 0; frame < scene.frames; ++frame) {
            bool disturbed = frame == 0;
            if (auto action = scene.actions.find(frame); action != scene.actions.end()) {
                action->second();
                flow_->UpdateState();
                disturbed = true;
            }
            // Whole milliseconds, so that both plays see the same millisecond clock readings.
            clock_.AdvanceMilliseconds(16);
            flow_->Update();
            flow_->UpdateState();
            Outcome outcome = Outcome::Drawn;
            if (mode == Mode::WholeStack) {
                for (int i = 0; i < flow_->GetStackCount(); ++i)
                    if (flow_->GetStackedObject(i)->IsVisible()) flow_->GetStackedObject(i)->DrawObject();
                if (Active() != nullptr) Active()->DrawObject();
                window.SwapFunction()();
            } else {
                outcome = still.DrawFrame(*flow_, disturbed, window.SwapFunction(), show_part);
            }
            if (outcomes != nullptr) outcomes->push_back(outcome);
            flow_->UpdateState();
            shown.push_back(qel::test::ShownWindow::TileHashes(window.Pixels(), qel::test::kCanvasWidth,
                                                                qel::test::kCanvasHeight));
        }
        still.Release();
        flow_.reset();
        avg::RemoveTitleScreenEntries();
        avg::FreeMessageSkin();
        avg::FreePictureBuffer();
        return shown;
    }

    // Played drawn every frame, then kept both ways: the same pictures at every frame, and in
    // each standing stretch at most a few frames drawn whole (those of a move or a key and the
    // one after it); what the every-frame play showed moved within each stretch.
    void ExpectSamePictures(const Scene& scene) {
        const auto drawn = Play(Mode::EveryFrame, scene, nullptr);
        for (const auto& [from, to] : scene.standing) {
            SCOPED_TRACE("standing from frame " + std::to_string(from));
            ASSERT_LT(size_t(to), drawn.size() + 1);
            EXPECT_NE(drawn[size_t(from)], drawn[size_t(from + (to - from) / 2)]) << "nothing moved";
        }
        for (Mode mode : {Mode::Kept, Mode::KeptShownInParts}) {
            SCOPED_TRACE(mode == Mode::Kept ? "shown whole" : "shown in parts");
            std::vector<Outcome> outcomes;
            const auto kept = Play(mode, scene, &outcomes);
            ASSERT_EQ(drawn.size(), kept.size());
            EXPECT_EQ(qel::test::ShownWindow::CountDifferingTiles(drawn, kept, qel::test::kCanvasWidth, outcomes), 0);
            for (const auto& [from, to] : scene.standing) {
                int whole = 0, disturbances = 0;
                for (int frame = from; frame < to; ++frame) {
                    whole += outcomes[size_t(frame)] == Outcome::Drawn ? 1 : 0;
                    disturbances += scene.actions.count(frame) != 0 ? 1 : 0;
                }
                EXPECT_LE(whole, 3 * disturbances + 2) << "frames " << from << " to " << to << " drawn whole";
            }
        }
    }

    // The pointer moved to the middle of the widget, as the window delivers a move.
    void PointAt(const qel::GUIObject& widget) {
        Active()->Proc_MouseMove(int(widget.GetAbsLeft() + widget.GetWidth() / 2),
                                 int(widget.GetAbsTop() + widget.GetHeight() / 2), 0);
    }
    avg::MenuForm* Menu() const {
        for (int i = 0; i < flow_->GetStackCount(); ++i)
            if (auto* menu = dynamic_cast<avg::MenuForm*>(flow_->GetStackedObject(i))) return menu;
        return ActiveAs<avg::MenuForm>();
    }
    // The row of the active list screen's scroll box at index.
    qel::GUIObject* Row(int index) const {
        auto* screen = dynamic_cast<avg::KSScrollBoxFlow*>(Active());
        if (screen == nullptr) return nullptr;
        const qel::List<qel::Object*>& rows = *screen->scroll_box->GetClassList(qel::ObjectControl::kDrawList);
        // Drawn back to front: the first added first.
        return index < rows.GetCount() ? dynamic_cast<qel::GUIObject*>(*rows.GetItem(index)) : nullptr;
    }

    qel::test::FakeGlyphSource glyphs_;
};

// Over the story's waiting message: the in-game menu, the pointer on one entry and straight onto
// another, the selection moved down and up by key; the save screen opened from the menu, the
// pointer over its rows and straight from one onto another, the selection moved by key; back to
// the menu; the message log over it; back again.
TEST_F(StillScreensTest, TheMenuAndItsScreensOverTheStory) {
    Scene scene;
    scene.frames = 430;
    scene.actions = {
        {30, [this] { Key(qel::KeyEscape); }},
        {70, [this] { PointAt(*Menu()->buttons[avg::MenuForm::HistoryButton]); }},
        {90, [this] { PointAt(*Menu()->buttons[avg::MenuForm::LoadButton]); }},
        {110, [this] { Key(qel::KeyDown); }},
        {130, [this] { Key(qel::KeyUp); }},
        {160, [this] { Click(*Menu()->buttons[avg::MenuForm::SaveButton]); }},
        {200, [this] { PointAt(*Row(1)); }},
        {220, [this] { PointAt(*Row(2)); }},
        {240, [this] { Key(qel::KeyDown); }},
        {280, [this] { Key(qel::KeyEscape); }},
        {300, [this] { Click(*Menu()->buttons[avg::MenuForm::HistoryButton]); }},
        {380, [this] { Key(qel::KeyEscape); }},
    };
    // The menu once darkened, the save screen once its list has scrolled, the log once darkened.
    scene.standing = {{60, 160}, {190, 280}, {340, 380}, {395, 430}};
    ExpectSamePictures(scene);
}

// Questions over screens over the story's waiting message: the save screen over the menu, an
// occupied slot's row clicked and its overwrite question left standing, then left by Esc; the
// list scrolled by the wheel under the pointer; back to the menu, its title-return question
// asked, left standing and left by Esc; the message log over the menu. The save screen's
// background lets the menu and the story show through, or hides them.
TEST_F(StillScreensTest, QuestionsOverScreensOverTheStory) {
    for (const char16_t* line : {u"IsOverRecord\tOverwrite %d?", u"OverRecord\tYes", u"NoOverRecord\tNo",
                                 u"IsReMainMenu\tTo the title?", u"ReturnMainMenu\tYes", u"ReturnGame\tNo"})
        system_texts.push_back(line);
    for (bool opaque : {false, true}) {
        SCOPED_TRACE(opaque ? "opaque save screen" : "save screen seen through");
        Scene scene;
        scene.opaque_record_background = opaque;
        scene.frames = 490;
        scene.actions = {
            {10, [this] { EXPECT_TRUE(avg::SaveGame(*unit_, avg::RecordUnit::SlotName(2), false, false)); }},
            {30, [this] { Key(qel::KeyEscape); }},
            {90, [this] { Click(*Menu()->buttons[avg::MenuForm::SaveButton]); }},
            {130, [this] {
                 Click(*Row(1));
                 EXPECT_NE(ActiveAs<avg::VT3Select>(), nullptr) << "no overwrite question";
             }},
            {210, [this] { Key(qel::KeyEscape); }},
            {215, [this] { PointAt(*Row(2)); }},
            {220, [this] {
                 const qel::GUIObject& row = *Row(2);
                 Active()->Proc_MouseWheel(int(row.GetAbsLeft() + row.GetWidth() / 2),
                                           int(row.GetAbsTop() + row.GetHeight() / 2), -120);
             }},
            {250, [this] { Key(qel::KeyEscape); }},
            {280, [this] {
                 Click(*Menu()->buttons[avg::MenuForm::TitleButton]);
                 EXPECT_NE(ActiveAs<avg::VT3Select>(), nullptr) << "no title-return question";
             }},
            {360, [this] { Key(qel::KeyEscape); }},
            {390, [this] { Click(*Menu()->buttons[avg::MenuForm::HistoryButton]); }},
        };
        // The questions once darkened, the log once darkened.
        scene.standing = {{170, 210}, {320, 360}, {430, 490}};
        ExpectSamePictures(scene);
    }
}

// The save screen with an opaque background over the menu over the story's waiting message,
// whose cursor moves: what is shown is what drawing the whole stack every frame shows, and kept
// frames show what drawing every frame shows.
TEST_F(StillScreensTest, AnOpaqueSaveScreenHidesTheMenuAndTheStory) {
    Scene scene;
    scene.opaque_record_background = true;
    scene.frames = 260;
    scene.actions = {
        {30, [this] { Key(qel::KeyEscape); }},
        {80, [this] { Click(*Menu()->buttons[avg::MenuForm::SaveButton]); }},
        {150, [this] {
             EXPECT_TRUE(Active()->CoversWindow());
             PointAt(*Row(1));
         }},
        {180, [this] { Key(qel::KeyDown); }},
        {220, [this] { Key(qel::KeyEscape); }},
    };
    EXPECT_EQ(Play(Mode::WholeStack, scene, nullptr), Play(Mode::EveryFrame, scene, nullptr));
    ExpectSamePictures(scene);
}

// Over the title screen, whose particles and pulsing line move beneath: the load screen with the
// pointer over its rows, and the album's category page with the pointer on one category and
// straight onto the next and the focus moved by key.
TEST_F(StillScreensTest, ScreensOverTheTitle) {
    Scene scene;
    scene.over_title = true;
    scene.frames = 300;
    scene.actions = {
        {20, [this] { Key(qel::KeyEnter); }},
        {60, [this] { flow_->CallOverlayObject(new avg::LoadRecordUnit(1, 100)); }},
        {100, [this] { PointAt(*Row(1)); }},
        {120, [this] { PointAt(*Row(2)); }},
        {140, [this] { Key(qel::KeyEscape); }},
        {170, [this] { flow_->CallOverlayObject(new avg::Ablum); }},
        {200, [this] { PointAt(*ActiveAs<avg::Ablum>()->buttons[1]); }},
        {220, [this] { PointAt(*ActiveAs<avg::Ablum>()->buttons[2]); }},
        {240, [this] { Key(qel::KeyRight); }},
    };
    scene.standing = {{90, 140}, {180, 300}};
    ExpectSamePictures(scene);
}

// A kit screen of widgets that change by themselves over a grey canvas: a label that
// fades and stays, one that fades and goes, a scroll box, and a frame button whose brackets pulse
// while it has the focus.
class ChangingWidgetsScreen : public avg::KSFormFlow {
public:
    ChangingWidgetsScreen() : KSFormFlow(nullptr, 600, 400) {
        auto* staying = new qel::FadeObject<qel::gui::Label>(0.5, 20, 20, u"fading and staying");
        staying->delete_when_done = false;
        back_form->Add(staying);
        back_form->Add(new qel::FadeObject<qel::gui::Label>(0.3, 20, 60, u"fading and gone"));
        box = new qel::gui::ScrollBox(20, 100, 200, 120);
        for (int i = 0; i < 12; ++i) box->Add(new qel::gui::Label(0, float(30 * i), u"row of the box"));
        back_form->Add(box);
        button = new avg::KSFrameButton(300, 100, 80, 60, nullptr);
        back_form->Add(button);
    }
    // A grey canvas under the form.
    void Draw() override {
        glClearColor(0.5f, 0.5f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    bool IsOwnDrawingAtRest() const override { return true; }

    qel::gui::ScrollBox* box = nullptr;
    avg::KSFrameButton* button = nullptr;
};

// What the screen shows frame by frame with still frames kept (shown whole or in parts) is what
// drawing every frame shows, while its widgets fade, scroll and pulse; once only the pulse moves,
// its frames are not drawn whole.
TEST_F(StillScreensTest, WidgetsThatChangeByThemselvesAreShownAsTheyChange) {
    OpenGame({}, ArchiveFiles().Add(u"System\\Frame.TEX", SolidTex(32, 32, {255, 255, 255, 255})));
    qel::test::CodeFont font;
    qel::test::DefaultFontScope scope{&font};
    constexpr int kFrames = 120;
    const auto play = [&](Mode mode, std::vector<Outcome>* outcomes) {
        qel::FlowControl flow;
        auto* screen = new ChangingWidgetsScreen;
        flow.SetStartObject(screen);
        qel::StillFrames still;
        still.SetDrawEveryFrame(mode == Mode::EveryFrame);
        qel::test::ShownWindow window(qel::test::kCanvasWidth, qel::test::kCanvasHeight);
        qel::StillFrames::ShowPart show_part;
        if (mode == Mode::KeptShownInParts) show_part = window.PartFunction();
        std::vector<Tiles> shown;
        for (int frame = 0; frame < kFrames; ++frame) {
            bool disturbed = frame == 0;
            if (frame == 50) screen->box->ScrollBy(0, 150);
            if (frame == 80) screen->button->Focus = true;
            disturbed = disturbed || frame == 50 || frame == 80;
            clock_.AdvanceMilliseconds(16);
            flow.Update();
            flow.UpdateState();
            const Outcome outcome = still.DrawFrame(flow, disturbed, window.SwapFunction(), show_part);
            if (outcomes != nullptr) outcomes->push_back(outcome);
            shown.push_back(qel::test::ShownWindow::TileHashes(window.Pixels(), qel::test::kCanvasWidth,
                                                                qel::test::kCanvasHeight));
        }
        still.Release();
        return shown;
    };
    const auto drawn = play(Mode::EveryFrame, nullptr);
    EXPECT_NE(drawn[5], drawn[25]) << "the labels fade";
    EXPECT_NE(drawn[51], drawn[60]) << "the box scrolls";
    for (Mode mode : {Mode::Kept, Mode::KeptShownInParts}) {
        SCOPED_TRACE(mode == Mode::Kept ? "shown whole" : "shown in parts");
        std::vector<Outcome> outcomes;
        const auto kept = play(mode, &outcomes);
        ASSERT_EQ(drawn.size(), kept.size());
        EXPECT_EQ(qel::test::ShownWindow::CountDifferingTiles(drawn, kept, qel::test::kCanvasWidth, outcomes), 0);
        EXPECT_LE(std::count(outcomes.begin() + 90, outcomes.end(), Outcome::Drawn), 2) << "while only the pulse moves";
    }
}

}  // namespace
}  // namespace screen_test

// Frames that are left out or composed from a kept picture show what drawing every frame shows:
// a story scene played on the stepped clock with every frame drawn in full, and again with still
// frames kept (the window shown whole, or in parts where it can), comparing what the window shows
// after every frame.
#include <GL/glew.h>

#include <algorithm>
#include <string>
#include <array>
#include <functional>
#include <map>
#include <vector>

#include "engine/app/StillFrames.h"
#include "engine/graphics/FontUnit.h"
#include "engine/graphics/RenderState.h"
#include "game/story/MessageSkin.h"
#include "graphics/FakeGlyphSource.h"
#include "story/GameUnitFixture.h"
#include "story/PictureFixture.h"
#include "support/GLContext.h"
#include "support/ShownWindow.h"

// Last: the window system's macros would change the names above.
#include "support/ScreenReader.h"

namespace story_test {
namespace {

using Outcome = qel::StillFrames::Outcome;

// A picture file (TDF tree) of one RGBA colour, for the skin's textures.
Bytes SolidTexture(int32_t width, int32_t height, std::array<uint8_t, 4> colour) {
    qel::TDFNode root;
    root.SetInt32(u"宽", width);
    root.SetInt32(u"高", height);
    root.SetInt8(u"色彩", 4);
    std::vector<uint8_t> pixels;
    for (int32_t i = 0; i < width * height; ++i) pixels.insert(pixels.end(), colour.begin(), colour.end());
    root.SetData(u"象素数据", pixels.data(), int32_t(pixels.size()));
    return qel::test::TreeToBytes(root);
}

class StillFramesTest : public GameUnitTest {
protected:
    void SetUp() override {
        GameUnitTest::SetUp();
        UseTestContext();
        for (char16_t c = u'!'; c < 0x7F; ++c) glyphs_.AddGlyph(c, 6, 10, 1, 10, 10);
        for (char16_t c : std::u16string(u"美衣你好")) glyphs_.AddGlyph(c, 18, 18, 1, 18, 23);
    }
    void TearDown() override {
        avg::FreeMessageSkin();
        qel::ClearFontUnits();
        GameUnitTest::TearDown();
    }

    enum class Mode { EveryFrame, Kept, KeptShownInParts, OnScreen };

    // The scene from its start: actions[frame] runs before that frame's update, as input would
    // (and disturbs that frame). Gives the colour bytes the window shows after each frame: a
    // swap shows the whole back buffer and leaves it undefined (here: filled with magenta), a
    // part shown alone shows that part and leaves the back buffer as it is.
    // OnScreen: the test window is shown and frames go to the screen as the program shows them
    // (swapped, or shown in parts through the window system); after each frame the window is read
    // back from the X server, again until it shows the expected frame or some reads have passed.
    std::vector<std::vector<uint8_t>> Play(Mode mode, int frames, const std::map<int, std::function<void()>>& actions,
                                           std::vector<Outcome>* outcomes,
                                           const std::vector<std::vector<uint8_t>>* expected = nullptr,
                                           qel::test::ScreenReader* screen = nullptr) {
        ArchiveFiles data;
        data.Add(u"System\\Cursor.TEX", SolidTexture(256, 64, {250, 200, 40, 255}));
        data.Add(u"System\\MessageBox_Normal.TEX", SolidTexture(64, 64, {30, 60, 200, 200}));
        data.Add(u"BGI\\BGIANM09.KPT", SolidPicture(16, 16, {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 64}}));
        Start({{u"main",
                u"func main() { SetBackground(0, \"BG_WHITE\"); MES(\"你好 hello 美衣\"); "
                u"FadeBackground(0, \"BG_BLACK\", 0.2); MES(\"second page\"); "
                u"ALFrameAnimation(\"BGIANM09\"); MES(\"你好\"); }"}},
              {}, data);
        avg::InitMessageSkin();
        qel::StillFrames still;
        still.SetDrawEveryFrame(mode == Mode::EveryFrame);
        qel::test::ShownWindow window(qel::test::kCanvasWidth, qel::test::kCanvasHeight);
        const std::function<void()> swap = window.SwapFunction();
        std::function<void()> swap_shown = swap;
        qel::StillFrames::ShowPart show_part;
        if (mode == Mode::KeptShownInParts) show_part = window.PartFunction();
        if (mode == Mode::OnScreen) {
            qel::platform::GLWindow* host = qel::test::GetTestWindow();
            swap_shown = [host] { host->SwapBuffers(); };
            show_part = [host](const qel::ClipRect& part) {
                host->ShowPart(part.left, qel::test::kCanvasHeight - (part.top + part.height), part.width, part.height);
            };
        }
        std::vector<std::vector<uint8_t>> shown;
        for (int frame = 0; frame < frames; ++frame) {
            bool disturbed = frame == 0;
            if (auto action = actions.find(frame); action != actions.end()) {
                action->second();
                flow_->UpdateState();
                disturbed = true;
            }
            // Whole milliseconds, so that both plays see the same millisecond clock readings.
            clock_.AdvanceMilliseconds(16);
            flow_->Update();
            flow_->UpdateState();
            const Outcome outcome = still.DrawFrame(*flow_, disturbed, swap_shown, show_part);
            if (outcomes != nullptr) outcomes->push_back(outcome);
            flow_->UpdateState();
            if (mode != Mode::OnScreen) {
                shown.push_back(window.Pixels());
                continue;
            }
            glFinish();
            shown.push_back(screen->ReadExpecting((*expected)[size_t(frame)]));
        }
        still.Release();
        avg::FreeMessageSkin();
        flow_.reset();
        return shown;
    }

    qel::test::FakeGlyphSource glyphs_;
};

TEST_F(StillFramesTest, KeptAndComposedFramesShowWhatDrawingEveryFrameShows) {
    constexpr int kFrames = 200;
    // Typing, then the waiting page; a first advance, a background fade and the second page; the
    // window hidden and shown again; the last page over a looping frame animation.
    auto actions = [this] {
        return std::map<int, std::function<void()>>{
            {40, [this] { Unit()->Advance(); }},
            {70, [this] { Unit()->HideMessageWindow(); }},
            {95, [this] { Unit()->ShowMessageWindow(); }},
            {120, [this] { Unit()->Advance(); }},
        };
    };
    const auto drawn = Play(Mode::EveryFrame, kFrames, actions(), nullptr);
    // Something moved between frames: the comparison is not of one picture.
    EXPECT_NE(drawn[10], drawn[60]);
    for (Mode mode : {Mode::Kept, Mode::KeptShownInParts}) {
        SCOPED_TRACE(mode == Mode::Kept ? "shown whole" : "shown in parts");
        std::vector<Outcome> outcomes;
        const auto kept = Play(mode, kFrames, actions(), &outcomes);
        ASSERT_EQ(drawn.size(), kept.size());
        EXPECT_EQ(qel::test::ShownWindow::CountDifferingFrames(drawn, kept, qel::test::kCanvasWidth, outcomes), 0);
        // The scene did have still stretches: the waiting pages were composed (in parts where the
        // window can show them), and the frames around them drawn.
        int composed = 0, in_parts = 0, drawn_frames = 0;
        for (Outcome outcome : outcomes) {
            composed += outcome == Outcome::Composed || outcome == Outcome::ComposedInPart ? 1 : 0;
            in_parts += outcome == Outcome::ComposedInPart ? 1 : 0;
            drawn_frames += outcome == Outcome::Drawn ? 1 : 0;
        }
        EXPECT_GT(composed, 60);
        EXPECT_GT(drawn_frames, 10);
        if (mode == Mode::KeptShownInParts) EXPECT_GT(in_parts, 50);
        else EXPECT_EQ(in_parts, 0);
    }
}

// The way every Mesa X11 desktop shows the waiting message's cursor: the window system copies the
// cursor's part of the back buffer to the window (the copy-sub-buffer extension). Read back from
// the X server, the window shows after every frame what drawing every frame shows.
TEST_F(StillFramesTest, TheWindowSystemShowsThePartsAsDrawingEveryFrameShows) {
    qel::platform::GLWindow* host = qel::test::GetTestWindow();
    ASSERT_NE(host, nullptr);
    if (!host->CanShowPart())
        GTEST_SKIP() << "the X server's OpenGL offers no GLX_MESA_copy_sub_buffer: parts cannot be shown alone";
    constexpr int kFrames = 160;
    auto actions = [this] {
        return std::map<int, std::function<void()>>{{40, [this] { Unit()->Advance(); }},
                                                    {110, [this] { Unit()->Advance(); }}};
    };
    const auto drawn = Play(Mode::EveryFrame, kFrames, actions(), nullptr);
    host->Show();
    qel::test::ScreenReader screen;
    if (!screen.WaitViewable()) {
        host->Hide();
        FAIL() << "the test window cannot be read back from the X server";
    }
    std::vector<Outcome> outcomes;
    const auto shown = Play(Mode::OnScreen, kFrames, actions(), &outcomes, &drawn, &screen);
    host->Hide();
    EXPECT_EQ(qel::test::ShownWindow::CountDifferingFrames(drawn, shown, qel::test::kCanvasWidth, outcomes), 0);
    EXPECT_GT(std::count(outcomes.begin(), outcomes.end(), Outcome::ComposedInPart), 50);
}

}  // namespace
}  // namespace story_test

// Frames that are left out or composed from a kept picture show what drawing every frame shows:
// a story scene played twice on the stepped clock, once with every frame drawn in full and once
// with still frames kept, read back after every frame.
#include <GL/glew.h>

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

    // The scene from its start: actions[frame] runs before that frame's update, as input would
    // (and disturbs that frame). Gives the colour bytes read back after each frame.
    std::vector<std::vector<uint8_t>> Play(bool every_frame, int frames,
                                           const std::map<int, std::function<void()>>& actions,
                                           std::vector<Outcome>* outcomes) {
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
        still.SetDrawEveryFrame(every_frame);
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
            const Outcome outcome = still.DrawFrame(*flow_, disturbed, nullptr);
            if (outcomes != nullptr) outcomes->push_back(outcome);
            flow_->UpdateState();
            std::vector<uint8_t> rgba = qel::test::ReadCanvasRGBA(0, 0, qel::test::kCanvasWidth, qel::test::kCanvasHeight);
            std::vector<uint8_t> rgb;
            rgb.reserve(rgba.size() / 4 * 3);
            for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), rgba.begin() + i, rgba.begin() + i + 3);
            shown.push_back(std::move(rgb));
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
    std::vector<Outcome> outcomes;
    const auto drawn = Play(true, kFrames, actions(), nullptr);
    const auto kept = Play(false, kFrames, actions(), &outcomes);
    ASSERT_EQ(drawn.size(), kept.size());
    int differing = 0;
    for (size_t frame = 0; frame < drawn.size(); ++frame) {
        if (drawn[frame] != kept[frame]) {
            ++differing;
            // Where: the first differing pixel.
            size_t at = 0;
            while (at < drawn[frame].size() && drawn[frame][at] == kept[frame][at]) ++at;
            const int pixel = int(at / 3);
            int minx = 9999, miny = 9999, maxx = -1, maxy = -1, count = 0;
            for (size_t k = 0; k < drawn[frame].size(); k += 3) {
                if (drawn[frame][k] == kept[frame][k] && drawn[frame][k + 1] == kept[frame][k + 1] &&
                    drawn[frame][k + 2] == kept[frame][k + 2])
                    continue;
                const int p = int(k / 3), x = p % qel::test::kCanvasWidth, y = p / qel::test::kCanvasWidth;
                minx = std::min(minx, x); maxx = std::max(maxx, x); miny = std::min(miny, y); maxy = std::max(maxy, y);
                ++count;
            }
            ADD_FAILURE() << count << " pixels in " << minx << "," << miny << " - " << maxx << "," << maxy << " drawn "
                          << int(drawn[frame][at]) << "," << int(drawn[frame][at + 1]) << "," << int(drawn[frame][at + 2])
                          << " kept " << int(kept[frame][at]) << "," << int(kept[frame][at + 1]) << "," << int(kept[frame][at + 2]);
            ADD_FAILURE() << "frame " << frame << " differs (outcome " << int(outcomes[frame]) << ") first at ("
                          << pixel % qel::test::kCanvasWidth << ", " << pixel / qel::test::kCanvasWidth << ")";
        }
    }
    EXPECT_EQ(differing, 0);
    // The scene did have still stretches: the waiting pages were composed, and the frames
    // around them drawn.
    int composed = 0, drawn_frames = 0;
    for (Outcome outcome : outcomes) {
        composed += outcome == Outcome::Composed ? 1 : 0;
        drawn_frames += outcome == Outcome::Drawn ? 1 : 0;
    }
    EXPECT_GT(composed, 60);
    EXPECT_GT(drawn_frames, 10);
    // Something moved between frames: the comparison is not of one picture.
    EXPECT_NE(drawn[10], drawn[60]);
}

}  // namespace
}  // namespace story_test

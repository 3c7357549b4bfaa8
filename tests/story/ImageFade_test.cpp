// The mask transition drawn and read back over a 256-wide ramp mask (mask value = column), the
// character manager's transition commands, and the masks it refuses.
#include <GL/glew.h>

#include <memory>

#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/RenderState.h"
#include "game/story/CharManage.h"
#include "game/story/ImageFade.h"
#include "game/story/SkipMode.h"
#include "story/EffectFixture.h"
#include "support/LogRecorder.h"

namespace story_test {
namespace {

using avg::ImageFade;

constexpr int kRampWidth = 256;
constexpr int kRampHeight = 8;

// Builds the one-channel mask row by row, so column x holds mask value x: 8 rows of the bytes 0 to
// 255, 2048 bytes in all, each byte value once per row.
std::vector<uint8_t> Ramp() {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kRampHeight; ++y) {
        for (int x = 0; x < kRampWidth; ++x) pixels.push_back(uint8_t(x));
    }
    return pixels;
}

class ImageFadeTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        ArchiveFiles data;
        // Mask numbers are positions in this list: 0 ramp, 1 nosuch (never added, so missing), 2
        // empty, 3 wide, 4 grey.
        data.Add(u"FadeImage\\files.list", Ascii("ramp.tex\r\nnosuch.tex\r\nempty.tex\r\nwide.tex\r\ngrey.tex\r\n"));
        data.Add(u"FadeImage\\ramp.tex", SingleImage(kRampWidth, kRampHeight, 1, Ramp()));
        data.Add(u"FadeImage\\empty.tex", SingleImage(0, 0, 1, {}));
        // One pixel wider than the largest texture the GL reports, so this mask fails on its side
        // alone while its bytes are all present.
        const int32_t wide = qel::OpenGLCaps.max_texture_size + 1;
        data.Add(u"FadeImage\\wide.tex", SingleImage(wide, 1, 1, std::vector<uint8_t>(size_t(wide), 0)));
        // Three channels: pixel 0 is an even grey of 100, and pixel 1 has red 7 with green and
        // blue far from it.
        data.Add(u"FadeImage\\grey.tex", SingleImage(2, 1, 3, {100, 100, 100, 7, 200, 9}));
        OpenGame({}, data);
        qel::test::UseCanvas(kRampWidth, kRampHeight);
        ClearCanvas();
    }

    // The red byte of each column of the canvas's first row.
    static std::vector<int> Columns() {
        const std::vector<uint8_t> rgba = qel::test::ReadCanvasRGBA(0, 0, kRampWidth, 1);
        std::vector<int> red;
        for (int x = 0; x < kRampWidth; ++x) red.push_back(rgba[size_t(x) * 4]);
        return red;
    }
    // The first column whose red byte is at least half, from the left; kRampWidth when none.
    static int FirstLit(const std::vector<int>& red) {
        for (int x = 0; x < kRampWidth; ++x) {
            if (red[x] >= 128) return x;
        }
        return kRampWidth;
    }

    // Returns the fade running white over the ramp, or null unchanged when Create fails, so the
    // caller's assertion reports it.
    std::unique_ptr<ImageFade> MakeRamp(bool soft, bool cover, double seconds) {
        std::unique_ptr<ImageFade> fade(ImageFade::Create(0));
        if (!fade) return fade;
        fade->SetColor(255, 255, 255);
        fade->Start(soft, cover, seconds, {});
        Frame(*fade, 10);  // the first update starts the clock at level 0
        return fade;
    }
};

TEST_F(ImageFadeTest, HardEdgesCoverAndUncoverByMaskValue) {
    auto fade = MakeRamp(false, true, 1.0);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->GetLevel(), 0);
    // Half of the one-second cover gives level 127; the hard cover draws white on each column
    // whose mask value is at most the level, and the rest keep the cleared canvas's 0.
    Frame(*fade, 500);
    EXPECT_EQ(fade->GetLevel(), 127);
    fade->Draw();
    std::vector<int> red = Columns();
    for (int x = 0; x < kRampWidth; ++x) EXPECT_EQ(red[x], x <= 127 ? 255 : 0) << x;

    ClearCanvas();
    // An uncover runs the other way: after 250 ms the level is 63, and only columns with mask
    // value at least the level stay covered, e.g. column 63 white and column 62 clear.
    fade = MakeRamp(false, false, 1.0);
    Frame(*fade, 250);
    const int level = fade->GetLevel();
    EXPECT_EQ(level, 63);
    fade->Draw();
    red = Columns();
    for (int x = 0; x < kRampWidth; ++x) EXPECT_EQ(red[x], x >= level ? 255 : 0) << x;
}

TEST_F(ImageFadeTest, SoftCoverStartsPartlyCovered) {
    // At level 0 the soft cover lays white at alpha 255 - m over the cleared canvas, so column x
    // reads about 255 - x, within 1 for rounding.
    auto fade = MakeRamp(true, true, 1.0);
    fade->Draw();
    const std::vector<int> red = Columns();
    for (int x = 0; x < kRampWidth; ++x) EXPECT_NEAR(red[x], 255 - x, 1) << x;
    // 255 - m + L past a byte must saturate, not wrap.
    Frame(*fade, 500);
    // At level 127, column 0 gives 255 - 0 + 127 = 382, held at 255, and column 255 gives 255 -
    // 255 + 127 = 127; alpha sits at byte 4x + 3.
    fade->Compose();
    EXPECT_EQ(fade->GetPixels()[3], 255);
    EXPECT_EQ(fade->GetPixels()[4 * 255 + 3], 127);
}

TEST_F(ImageFadeTest, FadeColourIsTheCoveringColour) {
    // A 0.1-second cover is over after 200 ms, so every column up to mask value 255 shows the
    // colour set after Start.
    auto fade = MakeRamp(false, true, 0.1);
    fade->SetColor(255, 0, 0);
    Frame(*fade, 200);
    fade->Draw();
    EXPECT_EQ(qel::test::ReadCanvasPixel(100, 2), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(qel::test::ReadCanvasPixel(255, 2), (Pixel{255, 0, 0, 255}));
}

TEST_F(ImageFadeTest, CoverHoldsTheScriptAndStaysUntilCleaned) {
    avg::CharManage manager(&control, &vm);
    // The cover sets control state 10 and pauses the script once; it then asks for one 0.1 s wait
    // and stays drawn at both ends until FadeClean's uncover finishes, deletes the fade and adds a
    // second wait.
    manager.FadeCover(0, 255, 255, 255, 0, 0.5f);
    EXPECT_EQ(control.states, (std::vector<int>{10}));
    EXPECT_EQ(vm.pauses, 1);
    for (int frame = 0; frame < 15; ++frame) Frame(manager);
    EXPECT_EQ(control.waits, (std::vector<float>{0.1f}));
    ASSERT_NE(manager.image_fade, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        Frame(manager);
        manager.Draw();
        EXPECT_EQ(qel::test::ReadCanvasPixel(255, 4), (Pixel{255, 255, 255, 255}));
        EXPECT_EQ(qel::test::ReadCanvasPixel(0, 4), (Pixel{255, 255, 255, 255}));
    }
    manager.FadeClean(0, 0.5f);
    for (int frame = 0; frame < 15; ++frame) Frame(manager);
    EXPECT_EQ(manager.image_fade, nullptr);  // the finished uncover is gone
    EXPECT_EQ(control.waits.size(), 2u);
}

TEST_F(ImageFadeTest, SkippingShortensOnlyTheHoldingCommands) {
    avg::CharManage manager(&control, &vm);
    // With skip on, creating and starting keep the full second; only FadeClean cuts the duration
    // to 0.
    avg::SkipMode = true;
    manager.CreateFade(0);
    manager.StartFade(1, 1, 1.0f);
    auto* fade = dynamic_cast<ImageFade*>(manager.image_fade);
    ASSERT_NE(fade, nullptr);
    EXPECT_DOUBLE_EQ(fade->GetDuration(), 1.0);
    manager.FadeClean(1, 1.0f);
    EXPECT_DOUBLE_EQ(fade->GetDuration(), 0.0);
}

TEST_F(ImageFadeTest, MasksThatCannotBeUsedMakeNoTransition) {
    // Past the list, a missing file, an empty mask, a side past the texture limit, a negative number.
    for (int32_t mask : {-1, 5, 99, 1, 2, 3}) {
        // Each refused mask logs an error and yields no fade; FadeCover with it then sets no state
        // and pauses nothing, as checked after the loop.
        qel::test::LogRecorder log;
        EXPECT_EQ(ImageFade::Create(mask), nullptr) << mask;
        EXPECT_FALSE(log.Errors().empty()) << mask;
        avg::CharManage manager(&control, &vm);
        manager.FadeCover(mask, 0, 0, 0, 1, 0.5f);
        EXPECT_EQ(manager.image_fade, nullptr);
    }
    EXPECT_TRUE(control.states.empty());
    EXPECT_EQ(vm.pauses, 0);
}

TEST_F(ImageFadeTest, MissingListMakesNoTransition) {
    // A game opened with no archive files has no files.list, so even mask 0 has nothing to read.
    OpenGame({}, {});
    qel::test::LogRecorder log;
    EXPECT_EQ(ImageFade::Create(0), nullptr);
    EXPECT_FALSE(log.Errors().empty());
}

TEST_F(ImageFadeTest, ColourMasksUseTheirRedChannel) {
    // Pixel 1's green of 200 and blue of 9 would give other alphas, so 248 = 255 - 7 shows only
    // red is read.
    std::unique_ptr<ImageFade> fade(ImageFade::Create(4));
    ASSERT_NE(fade, nullptr);
    fade->Compose();  // a soft cover at level 0: alpha 255 - m
    EXPECT_EQ(fade->GetPixels()[3], 155);  // a grey keeps its value
    EXPECT_EQ(fade->GetPixels()[7], 248);  // red 7
}

}  // namespace
}  // namespace story_test

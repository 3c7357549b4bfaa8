/*
 * Checks BlendMode. A new mode is switched on with source-alpha factors and matches number 1. Set
 * copies the factors of BlendModeTable entries 1 to 8, and Is matches only the number whose
 * factors are held while the mode is enabled. Numbers outside 1 to 8 log one info line and fall
 * back to mode 1. BlendDrawing draws through a GL context from the test support to check that
 * Apply's blending, or its absence, reaches the canvas pixels.
 */
#include "engine/graphics/BlendMode.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/graphics/RenderState.h"
#include "support/GLContext.h"
#include "support/LogRecorder.h"

namespace qel {
namespace {

using test::LogRecorder;

const char16_t kOutOfRange[] = u"使用的混合模式超出范围,无意义";

TEST(BlendMode, NewModeIsModeOneSwitchedOn) {
    BlendMode mode;
    EXPECT_TRUE(mode.enabled);
    EXPECT_EQ(mode.source, static_cast<std::uint32_t>(GL_SRC_ALPHA));
    EXPECT_EQ(mode.destination, static_cast<std::uint32_t>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_TRUE(mode.Is(1));
    EXPECT_FALSE(mode.Is(0));
}

TEST(BlendMode, EveryNumberedModeIsItselfOnly) {
    for (int number = 1; number <= 8; ++number) {
        BlendMode mode;
        mode.Set(number);
        EXPECT_TRUE(mode.enabled);
        EXPECT_EQ(mode.source, BlendModeTable[number].source);
        EXPECT_EQ(mode.destination, BlendModeTable[number].destination);
        // Is is tried on every number from -1 to 9, so 0 and 9, just outside the table, are
        // covered as well; only the number that was set may match.
        for (int other = -1; other <= 9; ++other) EXPECT_EQ(mode.Is(other), other == number) << number << " " << other;
        // Once the mode is switched off even its own number no longer matches, so Is depends on
        // enabled as well as on the factors.
        mode.enabled = false;
        EXPECT_FALSE(mode.Is(number));
    }
}

TEST(BlendMode, NumbersOutOfRangeAreLoggedAndBecomeModeOne) {
    for (int number : {0, 9, -3}) {
        LogRecorder log;
        BlendMode mode;
        // Mode 7 and a switched-off state come first, so a fallback to mode 1 shows as a change of
        // both the factors and enabled.
        mode.Set(7);
        mode.enabled = false;
        mode.Set(number);
        EXPECT_EQ(log.Infos(), std::vector<std::u16string>{kOutOfRange}) << number;
        EXPECT_TRUE(mode.enabled);
        EXPECT_TRUE(mode.Is(1)) << number;
    }
}

TEST(BlendMode, ModeZeroIsNeverMatchedWhateverTheFactors) {
    BlendMode mode;
    // Even with both factors at zero, Is(0) stays false, so 0 is never a number that can match.
    mode.source = 0;
    mode.destination = 0;
    EXPECT_FALSE(mode.Is(0));
}

class BlendDrawing : public test::GLTest {};

void DrawQuad(float left, float top, float right, float bottom) {
    glBegin(GL_QUADS);
    glVertex2f(left, top);
    glVertex2f(right, top);
    glVertex2f(right, bottom);
    glVertex2f(left, bottom);
    glEnd();
}

// One unit of error per channel is allowed because the blended value of 128/255 may round either
// way.
void ExpectPixelNear(const std::array<std::uint8_t, 4>& got, const std::array<int, 4>& want) {
    for (int i = 0; i < 4; ++i) EXPECT_LE(std::abs(got[i] - want[i]), 1) << "channel " << i;
}

TEST_F(BlendDrawing, HalfAlphaQuadInModeOneMixesWithTheClearColour) {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    BlendMode mode;
    mode.Set(1);
    mode.Apply();
    // Alpha 128 gives a source factor of 128/255 and a destination factor of 127/255, so red is
    // 255 × 128/255 = 128, blue is 255 × 127/255 = 127 and alpha is about 64 + 127 = 191.
    glColor4ub(255, 0, 0, 128);
    DrawQuad(100, 100, 200, 150);
    // Red at 128/255 over opaque blue; the alpha channel blends with the same factors.
    ExpectPixelNear(test::ReadCanvasPixel(150, 120), {128, 0, 127, 191});
    ExpectPixelNear(test::ReadCanvasPixel(50, 50), {0, 0, 255, 255});
    // Rows come top row first: the quad's top edge lies between canvas rows 99 and 100.
    std::vector<std::uint8_t> rows = test::ReadCanvasRGBA(150, 99, 1, 2);
    ASSERT_EQ(rows.size(), 8u);
    // rows[0] is canvas row 99, just above the quad, so it has no red; rows[4] is row 100, the
    // quad's first row, with the blended red.
    EXPECT_EQ(rows[0], 0);
    EXPECT_NEAR(rows[4], 128, 1);
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

TEST_F(BlendDrawing, DisabledModeDrawsOpaque) {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    BlendMode mode;
    mode.enabled = false;
    // SetBlendMode(1) sets global blending, but the unblended pixel expected below shows that
    // Apply of the disabled mode afterwards switches blending off again.
    SetBlendMode(1);
    mode.Apply();
    glColor4ub(255, 0, 0, 128);
    DrawQuad(0, 0, 10, 10);
    ExpectPixelNear(test::ReadCanvasPixel(5, 5), {255, 0, 0, 128});
}

}  // namespace
}  // namespace qel

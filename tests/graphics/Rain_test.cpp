#include "engine/graphics/Rain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "engine/graphics/RenderState.h"
#include "support/GLContext.h"
#include "support/GLRecorder.h"

namespace qel {
namespace {

using GraphicsEffect::Rain;
using GraphicsEffect::RainDrop;
using test::Call;
using test::GLRecorder;

constexpr uint32_t kSeed = 20061215;

class RainTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        SetRandomSeed(kSeed);
    }
    void TearDown() override { ResetRenderState(); }

    // The effect manager's heavy rain over a tall canvas, so that no drop leaves it soon.
    static void TallArea(Rain& rain) { rain.area.Set(0, 0, 800, 100000); }
};

TEST_F(RainTest, EachNewDropTakesSixRandomNumbers) {
    std::vector<uint32_t> r(13);
    for (uint32_t& value : r) value = GetRandom();
    SetRandomSeed(kSeed);
    Rain rain(40, 50, 0.5f, 10, 5);
    rain.area.Set(100, 40, 200, 300);
    rain.Reset();
    ASSERT_EQ(rain.GetDropCount(), 2);
    EXPECT_EQ(GetRandom(), r[12]);
}

// Every new drop lies inside the ranges it is given, and over many drops both ends of each range
// come up: its tail on a whole pixel from the rectangle's left to its right edge, 0 to 6 pixels
// (spread 5 x 1.25) above one drop length over the top; its step 0.975 to 1.024 times the wind
// across, 0.9 to 1.1 times the fall plus 0.5 to 1.5 times the spread down; its head one step
// across from the tail and 0.5 to 1.5 drop lengths below it.
TEST_F(RainTest, NewDropsSpreadOverTheirWholeRanges) {
    constexpr int kDrops = 3000;
    Rain rain(20 * kDrops, 50, 0.5f, 10, 5);
    rain.area.Set(100, 40, 200, 300);
    rain.Reset();
    ASSERT_EQ(rain.GetDropCount(), kDrops);
    float x_low = 1e9f, x_high = -1e9f, rise_low = 1e9f, rise_high = -1e9f, dx_low = 1e9f, dx_high = -1e9f,
          length_low = 1e9f, length_high = -1e9f;
    for (int i = 0; i < kDrops; ++i) {
        const RainDrop& drop = rain.GetDrop(i);
        const float rise = (40.f - 50.f) - drop.y;
        const float length = drop.y2 - drop.y;
        ASSERT_EQ(drop.x, std::floor(drop.x));
        ASSERT_EQ(rise, std::floor(rise));
        ASSERT_GE(drop.dy, 0.9f * 10 + 0.5f * 5 - 1e-4f);
        ASSERT_LE(drop.dy, 1.1f * 10 + 1.5f * 5 + 1e-4f);
        ASSERT_FLOAT_EQ(drop.x2, drop.x + drop.dx);
        x_low = std::min(x_low, drop.x), x_high = std::max(x_high, drop.x);
        rise_low = std::min(rise_low, rise), rise_high = std::max(rise_high, rise);
        dx_low = std::min(dx_low, drop.dx), dx_high = std::max(dx_high, drop.dx);
        length_low = std::min(length_low, length), length_high = std::max(length_high, length);
    }
    EXPECT_EQ(x_low, 100.f);
    EXPECT_EQ(x_high, 300.f);
    EXPECT_EQ(rise_low, 0.f);
    EXPECT_EQ(rise_high, 6.f);
    EXPECT_NEAR(dx_low, 0.975f * 0.5f, 1e-5f);
    EXPECT_NEAR(dx_high, 1.024f * 0.5f, 1e-5f);
    EXPECT_NEAR(length_low, 25.f, 1e-3f);
    EXPECT_NEAR(length_high, 75.f, 1e-3f);
}

TEST_F(RainTest, DropsComeInTwentiethsUpToTheMaximum) {
    Rain rain(50, 100, 0.5f, 10, 5);
    TallArea(rain);
    EXPECT_EQ(rain.GetTargetCount(), 50);
    EXPECT_EQ(rain.GetDropCount(), 0);
    rain.Reset();
    EXPECT_EQ(rain.GetDropCount(), 2);
    std::vector<int> counts;
    for (int frame = 0; frame < 26; ++frame) {
        rain.Draw();
        counts.push_back(rain.GetDropCount());
    }
    EXPECT_EQ(counts[0], 4);
    EXPECT_EQ(counts[1], 6);
    EXPECT_EQ(counts[23], 50);
    EXPECT_EQ(counts[25], 50);

    Rain light(19, 50, 0.5f, 10, 5);
    TallArea(light);
    light.Reset();
    light.Draw();
    light.Draw();
    EXPECT_EQ(light.GetDropCount(), 0) << "fewer than 20 drops: nothing ever appears";
}

TEST_F(RainTest, NewDropsLieWithinTheRectangleAndAboveIt) {
    struct Case {
        float left, width;
        int low, high;  // the tail's x range
    } cases[] = {
        {100, 0, 100, 100},     // no width: every drop at the left edge
        {300, -200, 100, 300},  // right of left: still between the two
        {10.7f, 20, 10, 30},    // edges truncated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        Rain rain(400, 100, 0.5f, 10, 5);
        rain.area.Set(c.left, 50, c.width, 1000);
        rain.Reset();
        ASSERT_EQ(rain.GetDropCount(), 20);
        for (int i = 0; i < rain.GetDropCount(); ++i) {
            const RainDrop& drop = rain.GetDrop(i);
            EXPECT_GE(drop.x, c.low);
            EXPECT_LE(drop.x, c.high);
            // Spread 5: the tail starts between 100 and 106 above the top.
            EXPECT_LE(drop.y, 50 - 100);
            EXPECT_GE(drop.y, 50 - 106);
            EXPECT_GE(drop.dx, 0.975f * 0.5f);
            EXPECT_LE(drop.dx, 1.024f * 0.5f + 1e-6f);
            EXPECT_GE(drop.y2 - drop.y, 50 - 1e-3f);
            EXPECT_LE(drop.y2 - drop.y, 150 + 1e-3f);
            EXPECT_EQ(drop.x2, drop.x + drop.dx);
        }
    }
}

TEST_F(RainTest, DrawingMovesAndDrawsEveryLiveDropAtOnce) {
    Rain rain(40, 50, 0.5f, 10, 5);
    TallArea(rain);
    rain.Reset();
    RainDrop before = rain.GetDrop(0);
    GLRecorder calls;
    rain.Draw();
    const RainDrop& after = rain.GetDrop(0);
    EXPECT_EQ(after.x, before.x + before.dx);
    EXPECT_EQ(after.y, before.y + before.dy);
    EXPECT_EQ(after.y2, before.y2 + before.dy);
    EXPECT_EQ(calls.Calls("glDrawArrays"), std::vector<test::GLCall>{Call("glDrawArrays", GL_LINES, 0, 4)});
    std::vector<test::GLCall> enables = calls.Calls("glEnable");
    EXPECT_NE(std::find(enables.begin(), enables.end(), Call("glEnable", GL_LINE_SMOOTH)), enables.end());
    EXPECT_EQ(calls.Calls("glBlendFunc"), std::vector<test::GLCall>{Call("glBlendFunc", GL_SRC_ALPHA,
                                                                           GL_ONE_MINUS_SRC_ALPHA)});
    EXPECT_EQ(rain.GetDropCount(), 4) << "drawn first, then two more let in";
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

TEST_F(RainTest, StoppedRainRunsOut) {
    Rain rain(20, 50, 0.5f, 10, 5);
    rain.area.Set(0, 0, 800, 1000);
    rain.Reset();
    ASSERT_EQ(rain.GetDropCount(), 1);
    rain.Stop(true);
    EXPECT_TRUE(rain.IsStopped());
    EXPECT_EQ(rain.GetTargetCount(), 0);
    // The rectangle ends where the tail will be after one step: it is removed in that frame.
    const RainDrop& drop = rain.GetDrop(0);
    rain.area.Height = drop.y + drop.dy;
    {
        GLRecorder calls;
        rain.Draw();
        EXPECT_EQ(rain.GetDropCount(), 1);
        EXPECT_EQ(calls.Calls("glDrawArrays").size(), 1u);
    }
    ASSERT_EQ(rain.GetDrop(0).y, rain.area.Top + rain.area.Height);
    GLRecorder calls;
    rain.Draw();
    EXPECT_EQ(rain.GetDropCount(), 0) << "a tail exactly on the bottom leaves";
    rain.Draw();
    EXPECT_TRUE(calls.Calls("glDrawArrays").empty());
    EXPECT_EQ(rain.GetDropCount(), 0) << "no drop after a stop";

    rain.Reset();
    EXPECT_EQ(rain.GetDropCount(), 1) << "a reset starts again";
    EXPECT_EQ(rain.GetTargetCount(), 20);
}

TEST_F(RainTest, RemovedDropsAreReplacedByTheLast) {
    // A seed whose lowest drop after one step is not the last one, so that a swap shows.
    std::unique_ptr<Rain> rain;
    int lowest = 4;
    for (uint32_t seed = 1; seed < 50 && lowest == 4; ++seed) {
        SetRandomSeed(seed);
        rain = std::make_unique<Rain>(100, 10, 0, 10, 5);
        rain->area.Set(0, 0, 800, 1000);
        rain->Reset();
        rain->Stop(false);
        rain->Draw();  // the random steps spread the drops apart
        ASSERT_EQ(rain->GetDropCount(), 5);
        lowest = 0;
        for (int i = 1; i < 5; ++i)
            if (rain->GetDrop(i).y >= rain->GetDrop(lowest).y) lowest = i;
    }
    ASSERT_NE(lowest, 4);
    // Only the lowest drop lies on the bottom: the last drop takes its slot.
    rain->area.Height = rain->GetDrop(lowest).y;
    RainDrop last = rain->GetDrop(4);
    rain->Draw();
    ASSERT_EQ(rain->GetDropCount(), 4);
    EXPECT_EQ(rain->GetDrop(lowest).y, last.y + last.dy);
    EXPECT_EQ(rain->GetDrop(lowest).x2, last.x2 + last.dx);
    EXPECT_TRUE(rain->Visible.Get());
    EXPECT_EQ(rain->GetClassFlags() & 0x03u, 0x03u) << "an updated and drawn object";
}

}  // namespace
}  // namespace qel

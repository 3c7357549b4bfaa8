/*
 * Checks that RotatePoint turns a point about a centre by a number of degrees and that ScalePoint
 * moves a point along its line to the centre by a factor, each to within a small error; turns of 0
 * and 360 give the point back.
 */
#include "game/story/StagePoint.h"

#include <gtest/gtest.h>

namespace story_test {
namespace {

TEST(StagePointTest, PointsTurnAndScaleAboutTheirCentre) {
    struct Case {
        float x, y, cx, cy;
        double degrees;
        float rx, ry;
    };
    // Each row holds the point, the centre, the angle and the expected result; for example, (110,
    // 50) turned -90 about (100, 50) has offset (10, 0), which becomes (0, -10), giving (100, 40).
    const Case turns[] = {
        {10, 0, 0, 0, 90, 0, 10},     // +x toward +y: clockwise on the canvas
        {110, 50, 100, 50, 180, 90, 50},
        {110, 50, 100, 50, -90, 100, 40},
        {3, 4, 1, 1, 0, 3, 4},
        {3, 4, 1, 1, 360, 3, 4},
        {1, 1, 1, 1, 45, 1, 1},       // the centre stays
    };
    for (const Case& c : turns) {
        qel::Vertex2f point(c.x, c.y);
        avg::RotatePoint(point, c.cx, c.cy, c.degrees);
        EXPECT_NEAR(point.x, c.rx, 1e-4) << c.degrees;
        EXPECT_NEAR(point.y, c.ry, 1e-4) << c.degrees;
    }

    qel::Vertex2f point(30, 10);
    // The offset from the centre (20, 20) is (10, -10); times 1.05 that is (10.5, -10.5), which
    // lands on (30.5, 9.5).
    avg::ScalePoint(point, 20, 20, 1.05);
    EXPECT_FLOAT_EQ(point.x, 30.5f);
    EXPECT_FLOAT_EQ(point.y, 9.5f);
    // A factor of zero pulls the point onto the centre itself.
    avg::ScalePoint(point, 20, 20, 0);
    EXPECT_FLOAT_EQ(point.x, 20);
    EXPECT_FLOAT_EQ(point.y, 20);
}

}  // namespace
}  // namespace story_test

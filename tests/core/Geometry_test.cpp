/*
 * Tests of RectScope and the vector helpers. Contains is half-open: the left and top edges are
 * inside and the right and bottom edges are not. Right and Bottom act as properties that move the
 * rectangle while keeping its size. Copies keep fields of their own. GetRandomPoint draws
 * whole-number offsets from the global generator, always taking two draws with y first, so the
 * results can be reproduced by reseeding.
 */
#include "engine/core/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/Random.h"

namespace {

TEST(RectScopeTest, ContainsTakesLeftAndTopEdgesOnly) {
    qel::RectScope rect(10, 20, 30, 40);
    struct Case {
        float x, y;
        bool inside;
    };
    // The rectangle runs from 10 to 40 in x and from 20 to 60 in y, and points just short of
    // either lower edge fall outside.
    const Case cases[] = {
        {10, 20, true},      {39.9f, 59.9f, true}, {40, 20, false},
        {10, 60, false},     {9.99f, 30, false},   {20, 19.99f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(rect.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;

    // This subclass overrides only GetRandomPoint, so Contains here is the base version, which
    // answers false even at the origin.
    struct Point : qel::ScopeBase2D {
        void GetRandomPoint(qel::Vertex2f& out) const override { out = qel::Vertex2f(); }
    } bare;
    EXPECT_FALSE(bare.Contains(0, 0));
}

TEST(RectScopeTest, RightAndBottomMoveTheRectangle) {
    qel::RectScope rect(10, 20, 30, 40);
    EXPECT_EQ(rect.Right, 40.0f);
    EXPECT_EQ(rect.Bottom, 60.0f);
    // Width stays 30, so Left becomes 100 - 30 = 70.
    rect.Right = 100;
    EXPECT_EQ(rect.Left, 70.0f);
    EXPECT_EQ(rect.Width, 30.0f);
    // Height stays 40, so Top becomes 0 - 40 = -40.
    rect.Bottom = 0;
    EXPECT_EQ(rect.Top, -40.0f);
    EXPECT_EQ(rect.Height, 40.0f);
}

// A copy reads and writes itself, also after the original is gone (a list that grows moves its
// rectangles).
TEST(RectScopeTest, CopiesAreRectanglesOfTheirOwn) {
    std::vector<qel::RectScope> rects;
    // Twenty emplace_back calls on an empty vector must reallocate, so each rectangle's Right has
    // to come from its own Left and Width after being moved.
    for (int i = 0; i < 20; ++i) rects.emplace_back(static_cast<float>(i), 0.0f, 1.0f, 2.0f);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(rects[i].Right, i + 1.0f);
    rects[3].Right = 50;
    EXPECT_EQ(rects[3].Left, 49.0f);
    EXPECT_EQ(rects[4].Left, 4.0f);

    auto original = std::make_unique<qel::RectScope>(1, 2, 3, 4);
    qel::RectScope copy(*original);
    qel::RectScope assigned;
    assigned = *original;
    // Once the original is destroyed, the copy and the assigned rectangle still read and write
    // their own Top and Height (2 + 4 = 6, then 10 - 4 = 6).
    original.reset();
    EXPECT_EQ(copy.Bottom, 6.0f);
    assigned.Bottom = 10;
    EXPECT_EQ(assigned.Top, 6.0f);
    // Set returns the rectangle itself, so calls can be chained.
    EXPECT_EQ(&assigned.Set(0, 0, 1, 1), &assigned);
}

TEST(RectScopeTest, RandomPointsLieOnWholeOffsets) {
    qel::SetRandomSeed(99);
    // Offsets are whole numbers below the side, so a width of 2.9 gives only 0 or 1 and a height
    // of 3 gives 0, 1 or 2.
    qel::RectScope rect(5, 7, 2.9f, 3);
    std::set<float> xs, ys;
    for (int i = 0; i < 200; ++i) {
        qel::Vertex2f p;
        rect.GetRandomPoint(p);
        xs.insert(p.x - 5);
        ys.insert(p.y - 7);
    }
    EXPECT_EQ(xs, (std::set<float>{0, 1}));
    EXPECT_EQ(ys, (std::set<float>{0, 1, 2}));

    // y is drawn first, then x.
    qel::SetRandomSeed(5);
    // The first draw modulo the height 999 becomes y, and the second modulo the width 1000 becomes
    // x.
    uint32_t first = qel::GetRandom(), second = qel::GetRandom();
    qel::SetRandomSeed(5);
    qel::Vertex2f p;
    qel::RectScope(0, 0, 1000, 999).GetRandomPoint(p);
    EXPECT_EQ(p.y, static_cast<float>(first % 999));
    EXPECT_EQ(p.x, static_cast<float>(second % 1000));
}

TEST(RectScopeTest, RandomPointOnSidesBelowOneUnitIsTheCorner) {
    // The sides cover half a unit, zero, negative values and a huge width paired with zero height;
    // any side under one unit must give the corner coordinate on that axis.
    const float sides[][2] = {{0.5f, 0.5f}, {0, 10}, {-4, -4}, {3e9f, 0}};
    for (const auto& side : sides) {
        qel::RectScope rect(1, 2, side[0], side[1]);
        qel::SetRandomSeed(3);
        qel::Vertex2f p;
        rect.GetRandomPoint(p);
        if (side[1] < 1) {
            EXPECT_EQ(p.y, 2.0f);
        }
        if (side[0] < 1) {
            EXPECT_EQ(p.x, 1.0f);
        }
        // Two draws were taken whatever the size.
        qel::SetRandomSeed(3);
        qel::GetRandom();
        qel::GetRandom();
        // The next draw after GetRandomPoint must equal the third draw of the same seed, which
        // proves exactly two draws were consumed.
        uint32_t third = qel::GetRandom();
        qel::SetRandomSeed(3);
        rect.GetRandomPoint(p);
        EXPECT_EQ(qel::GetRandom(), third);
    }
}

TEST(VectorTest, DotLengthAndNormalise) {
    // 1·4 + 2·5 + 3·6 = 32.
    EXPECT_EQ(qel::VectorDot3(1, 2, 3, 4, 5, 6), 32.0f);
    EXPECT_EQ(qel::VectorDot2(1, 2, 3, 4), 11.0f);
    EXPECT_EQ(qel::VectorLength3(2, 3, 6), 7.0f);
    EXPECT_EQ(qel::VectorLength2(3, 4), 5.0f);
    float v3[3];
    // (0, 3, 4) has length 5, so it normalises to (0, 0.6, 0.8).
    qel::VectorNormalize3(v3, 0, 3, 4);
    EXPECT_FLOAT_EQ(v3[1], 0.6f);
    EXPECT_FLOAT_EQ(v3[2], 0.8f);
    float v2[2];
    qel::VectorNormalize2(v2, -3, 4);
    EXPECT_FLOAT_EQ(v2[0], -0.6f);
    // A zero vector has no direction: it stays zero instead of turning into NaN.
    qel::VectorNormalize3(v3, 0, 0, 0);
    EXPECT_EQ(v3[0] + v3[1] + v3[2], 0.0f);
    qel::VectorNormalize2(v2, 0, 0);
    EXPECT_EQ(v2[0] + v2[1], 0.0f);

    double s, c;
    qel::SinCos(0, &s, &c);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(c, 1.0);
    // Atan2(1, -1) is 3π/4, written here as three times atan(1).
    EXPECT_DOUBLE_EQ(qel::Atan2(1, -1), 3 * std::atan(1.0));
    EXPECT_EQ(qel::Sqrt(2.25), 1.5);
    qel::Vertex2f origin;
    EXPECT_EQ(origin.x + origin.y, 0.0f);
}

}  // namespace

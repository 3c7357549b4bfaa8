/*
 * Tests Limit<float>. The constructor orders its bounds, so (5, 2) gives min 2 and max 5, and the
 * value starts at 2. SetMin and SetMax pull the value inside the new range, and the Min, Max,
 * AtMin and AtMax properties reach the same operations.
 */
#include "engine/core/Limit.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

TEST(Limit, OrdersItsBoundsAndPullsTheValueInside) {
    Limit<float> limit(5, 2);
    EXPECT_EQ(limit.GetMin(), 2);
    EXPECT_EQ(limit.GetMax(), 5);
    EXPECT_EQ(limit.value, 2);
    EXPECT_TRUE(limit.IsAtMin());
    EXPECT_FALSE(limit.IsAtMax());
    limit.SetMin(3);
    EXPECT_EQ(limit.value, 3);
    limit.value = 5;
    EXPECT_TRUE(limit.IsAtMax());
    limit.SetMax(4);
    EXPECT_EQ(limit.value, 4);
    EXPECT_TRUE(limit.IsAtMax());

    // The properties reach the same operations.
    limit.Min = 4.5f;
    EXPECT_EQ(limit.value, 4.5f);
    EXPECT_TRUE(limit.AtMin);
    EXPECT_FALSE(limit.AtMax);
    limit.Max = 1;
    EXPECT_EQ(float(limit.Max), 1);
    EXPECT_EQ(limit.value, 1);
}

}  // namespace
}  // namespace qel

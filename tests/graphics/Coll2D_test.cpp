/*
 * Tests Coll2D, a per-column collision map built from a TDFNode. The node holds a left column, a
 * top row, a column count and a data block of 32-bit span tops followed by span bottoms, each
 * relative to the top row. The helpers build such nodes. The tests check lookups inside and
 * outside the column range, inclusive span ends and signed distances. They also check that damaged
 * nodes give an empty map with a log line, and that values at the 32-bit limits are handled.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/TDFNode.h"
#include "engine/graphics/Coll2D.h"
#include "support/LogRecorder.h"

namespace qel {
namespace {

// Writes all tops, then all bottoms, each as four bytes with the lowest byte first; for example 3
// becomes 03 00 00 00 and -1 becomes FF FF FF FF.
std::vector<uint8_t> SpanBytes(const std::vector<int32_t>& tops, const std::vector<int32_t>& bottoms) {
    std::vector<uint8_t> out;
    for (const auto* half : {&tops, &bottoms})
        for (int32_t v : *half)
            for (int k = 0; k < 4; ++k) out.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    return out;
}

// The data size passed to the node is the byte count, so a count that disagrees with it can be
// built on purpose.
std::unique_ptr<TDFNode> MakeColl(int32_t left, int32_t top, int32_t count, const std::vector<uint8_t>& data) {
    auto node = std::make_unique<TDFNode>();
    node->SetInt32(u"左", left);
    node->SetInt32(u"上", top);
    node->SetInt32(u"宽", count);
    node->SetData(u"碰撞数据", data.data(), int32_t(data.size()));
    return node;
}

TEST(Coll2D, SpansDistancesAndMiddlesOfThreeColumns) {
    // Columns 10, 11, 12; spans relative to row 20.
    auto node = MakeColl(10, 20, 3, SpanBytes({3, 0, 5}, {6, 4, 9}));
    Coll2D coll(node.get());
    EXPECT_EQ(coll.GetRight(), 12);
    // Columns 9 and 13 lie outside 10 to 12 and give -1; GetTop adds the top row, so column 12
    // gives 20 + 5 = 25.
    EXPECT_EQ(coll.GetTop(9), -1);
    EXPECT_EQ(coll.GetTop(13), -1);
    EXPECT_EQ(coll.GetTop(12), 25);
    EXPECT_EQ(coll.GetBottom(12), 29);
    EXPECT_EQ(coll.GetMiddle(10), 24);  // (3 + 6) / 2 = 4
    EXPECT_EQ(coll.GetTopOffset(), 20);
    // GetMaxBottom is the largest absolute bottom, 20 + 9 = 29 from column 12.
    EXPECT_EQ(coll.GetMaxBottom(), 29);

    // Both ends belong to the span.
    EXPECT_FALSE(coll.IsInside(10, 22));
    EXPECT_TRUE(coll.IsInside(10, 23));
    EXPECT_TRUE(coll.IsInside(10, 26));
    EXPECT_FALSE(coll.IsInside(10, 27));
    EXPECT_FALSE(coll.IsInside(9, 24));
    EXPECT_FALSE(coll.IsInside(13, 24));
    EXPECT_FALSE(coll.IsInside(11, 19));

    // Outside the span the distance is -1 above it and 1 below it; inside it is the row minus the
    // middle, so 26 - 24 = 2; outside the columns it is 0.
    EXPECT_EQ(coll.GetDistance(10, 22), -1);
    EXPECT_EQ(coll.GetDistance(10, 27), 1);
    EXPECT_EQ(coll.GetDistance(10, 24), 0);
    EXPECT_EQ(coll.GetDistance(10, 26), 2);
    EXPECT_EQ(coll.GetDistance(13, 100), 0);
}

TEST(Coll2D, NegativeBottomsLeaveTheMaxBottomAtTheOrigin) {
    auto node = MakeColl(0, 7, 2, SpanBytes({-9, -5}, {-3, -1}));
    Coll2D coll(node.get());
    // Both bottoms lie above row 7, yet the maximum is 7, so it never falls below the top row.
    EXPECT_EQ(coll.GetMaxBottom(), 7);
    EXPECT_EQ(coll.GetMiddle(0), 7 - 6);  // (-9 + -3) / 2
}

TEST(Coll2D, DamagedNodesGiveAMapWithoutColumns) {
    struct Case {
        const char* what;
        std::unique_ptr<TDFNode> node;
    };
    std::vector<Case> cases;
    cases.push_back({"no width", std::make_unique<TDFNode>()});
    cases.back().node->SetInt32(u"左", 0);
    cases.back().node->SetInt32(u"上", 0);
    cases.push_back({"width 0", MakeColl(0, 0, 0, {})});
    cases.push_back({"width negative", MakeColl(0, 0, -4, SpanBytes({1}, {2}))});
    cases.push_back({"short data", MakeColl(0, 0, 3, SpanBytes({1, 1, 1}, {2, 2}))});
    // A width of INT32_MAX with data for only one column is refused like the smaller mismatches.
    cases.push_back({"huge width", MakeColl(0, 0, INT32_MAX, SpanBytes({1}, {2}))});
    cases.push_back({"unknown method", MakeColl(0, 0, 1, SpanBytes({1}, {2}))});
    // A string under one more key names a method the code does not know; the map must still come
    // out empty.
    cases.back().node->SetString(u"压缩算法", String(u"../../lib/evil"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogRecorder log;
        Coll2D coll(c.node.get());
        EXPECT_EQ(coll.GetCount(), 0);
        EXPECT_EQ(coll.GetTop(0), -1);
        EXPECT_FALSE(coll.IsInside(0, 1));
        EXPECT_EQ(coll.GetDistance(0, 1), 0);
        // Every refusal leaves at least one log line.
        EXPECT_GE(log.Count(), 1u);
    }
}

TEST(Coll2D, ColumnsNearTheIntegerLimitsDoNotOverflow) {
    // Four columns from INT32_MAX - 1 would reach past INT32_MAX, and the top row INT32_MIN plus a
    // span top of INT32_MIN would fall below INT32_MIN.
    auto node = MakeColl(INT32_MAX - 1, INT32_MIN, 4, SpanBytes({INT32_MIN, 0, 0, 0}, {INT32_MAX, 1, 1, 1}));
    Coll2D coll(node.get());
    // The right column stays at INT32_MAX instead of wrapping round.
    EXPECT_EQ(coll.GetRight(), INT32_MAX);
    EXPECT_TRUE(coll.IsInside(INT32_MAX - 1, -1));  // 2^31 - 1 rows below the origin: the bottom
    EXPECT_FALSE(coll.IsInside(INT32_MAX - 1, 0));
    // INT32_MIN + INT32_MIN does not fit, and GetTop gives INT32_MIN instead.
    EXPECT_EQ(coll.GetTop(INT32_MAX - 1), INT32_MIN);
    EXPECT_EQ(coll.GetBottom(INT32_MAX - 1), -1 + 0);  // INT32_MAX + INT32_MIN
    // INT32_MIN lies far to the left of the first column, so it gives -1.
    EXPECT_EQ(coll.GetTop(INT32_MIN), -1);
}

}  // namespace
}  // namespace qel

/*
 * Checks the built-in color name table and the Color4f and Color3f helpers that read it, clamp,
 * blend and draw random channels. Table rows give 0 to 255 integer channels, and the color types
 * hold them as floats from 0 to 1.
 */
#include "engine/core/Color.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Random.h"

namespace {

// Row 0 has an empty name, so the ascending-order check starts by comparing row 1 with row 2. Both
// spellings "gray" and "grey" are rows of their own.
TEST(ColorTableTest, RowsAreTheKeywordsInOrder) {
    EXPECT_EQ(std::u16string(qel::ColorTable[0].name), u"");
    for (int i = 2; i < qel::kColorTableSize; ++i)
        EXPECT_LT(std::u16string(qel::ColorTable[i - 1].name), std::u16string(qel::ColorTable[i].name)) << i;
    struct Row {
        int index;
        const char16_t* name;
        int r, g, b;
    };
    const Row rows[] = {
        {0, u"", 0, 0, 0},          {1, u"aliceblue", 240, 248, 255}, {8, u"black", 0, 0, 0},
        {10, u"blue", 0, 0, 255},   {54, u"gray", 128, 128, 128},     {55, u"green", 0, 128, 0},
        {56, u"greenyellow", 173, 255, 47}, {57, u"grey", 128, 128, 128},
        {144, u"white", 255, 255, 255},     {147, u"yellowgreen", 154, 205, 50},
    };
    for (const Row& row : rows) {
        const qel::ColorTableRow& got = qel::ColorTable[row.index];
        EXPECT_EQ(std::u16string(got.name), row.name) << row.index;
        EXPECT_EQ(got.r, row.r) << row.index;
        EXPECT_EQ(got.g, row.g) << row.index;
        EXPECT_EQ(got.b, row.b) << row.index;
    }
}

// Index 10 is blue, so its channels are 0, 0 and 255/255. The alpha comes from the second argument
// and not from the table.
TEST(ColorTableTest, SetFromColorTable) {
    qel::Color4f c;
    c.SetFromColorTable(10, 0.5f);
    EXPECT_EQ(c.r, 0.0f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_EQ(c.b, 1.0f);
    EXPECT_EQ(c.a, 0.5f);
    c.SetFromColorTable(147, 1.0f);
    EXPECT_FLOAT_EQ(c.r, 154 / 255.0f);
    EXPECT_FLOAT_EQ(c.g, 205 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 50 / 255.0f);
    // Rows outside the table read as black instead of reading past it.
    for (int index : {-1, 148, 100000}) {
        // The color is filled with nonzero values first, so a zero result proves the out-of-range
        // call wrote black rather than leaving the color alone.
        c = qel::Color4f(0.3f, 0.3f, 0.3f, 0.3f);
        c.SetFromColorTable(index, 0.25f);
        EXPECT_EQ(c.r + c.g + c.b, 0.0f) << index;
        EXPECT_EQ(c.a, 0.25f);
    }
}

TEST(ColorTest, DefaultsClampAndLerp) {
    qel::Color4f black;
    EXPECT_EQ(black.r + black.g + black.b, 0.0f);
    EXPECT_EQ(black.a, 1.0f);

    qel::Color4f c(-0.5f, 1.5f, 0.5f, 2.0f);
    c.Clamp();
    EXPECT_EQ(c.r, 0.0f);
    EXPECT_EQ(c.g, 1.0f);
    EXPECT_EQ(c.b, 0.5f);
    EXPECT_EQ(c.a, 1.0f);

    // Lerp moves only red, green and blue toward the target by the fraction, and leaves alpha
    // alone. For example, 0 moved halfway to 1 gives 0.5.
    qel::Color4f l(0, 0, 0, 0.7f);
    l.Lerp(1, 1, 1, 0.5f);
    EXPECT_EQ(l.r, 0.5f);
    EXPECT_EQ(l.g, 0.5f);
    EXPECT_EQ(l.b, 0.5f);
    EXPECT_EQ(l.a, 0.7f);
    // A fraction of 0 changes nothing, and a fraction of 1 lands exactly on the target.
    l.Lerp(0.3f, 0.2f, 0.1f, 0.0f);
    EXPECT_EQ(l.r, 0.5f);
    l.Lerp(0.3f, 0.2f, 0.1f, 1.0f);
    EXPECT_EQ(l.r, 0.3f);
    EXPECT_EQ(l.g, 0.2f);
    EXPECT_EQ(l.b, 0.1f);

    qel::Color3f t(-1, 2, 0.25f);
    t.Clamp();
    EXPECT_EQ(t.r, 0.0f);
    EXPECT_EQ(t.g, 1.0f);
    EXPECT_EQ(t.b, 0.25f);
}

TEST(ColorTest, SetRandomDrawsRedGreenBlueInOrder) {
    // Reseeding with the same value makes SetRandom see the same three draws taken just before.
    // Each channel keeps the low 8 bits of its draw over 255, so a draw ending in 0xFF gives 1.0.
    qel::SetRandomSeed(7);
    uint32_t r = qel::GetRandom(), g = qel::GetRandom(), b = qel::GetRandom();
    qel::SetRandomSeed(7);
    qel::Color3f c;
    c.SetRandom();
    EXPECT_EQ(c.r, (r & 255) / 255.0f);
    EXPECT_EQ(c.g, (g & 255) / 255.0f);
    EXPECT_EQ(c.b, (b & 255) / 255.0f);
}

}  // namespace

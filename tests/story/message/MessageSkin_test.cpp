/*
 * Tests for the message skin: how two-letter colour codes pick a skin kind, how font heights come
 * from a screen height and a factor, speaker-name lookup, and how message, name and select boxes
 * draw, checked by reading pixels back from the canvas. The drawing tests run under a GL context
 * fixture. Each texture they make is added to MessageSkinObjects, the list that FreeMessageSkin in
 * TearDown empties. The init test resets both archives before building the skin, so it checks how
 * many objects are made, the font heights, and that freeing clears every global.
 */
#include "game/story/MessageSkin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/graphics/FontUnit.h"
#include "game/story/GameData.h"
#include "graphics/FakeGlyphSource.h"
#include "support/GLContext.h"

namespace avg {
namespace {

// Order of the letters matters. "MA" and "AM" both give MA, but "IM" gives Normal, and any unknown
// pair or pair with a zero falls back to Normal.
TEST(MessageSkin, ColourCodesChooseTheirPair) {
    struct Case {
        char16_t a, b;
        MessageSkinKind kind;
    } cases[] = {
        {u'M', u'I', MessageSkin_MI}, {u'K', u'A', MessageSkin_KA}, {u'M', u'A', MessageSkin_MA},
        {u'A', u'M', MessageSkin_MA}, {u'A', u'I', MessageSkin_AI}, {u'T', u'O', MessageSkin_TO},
        {u'S', u'E', MessageSkin_SE}, {u'T', u'U', MessageSkin_Normal}, {u' ', u' ', MessageSkin_Normal},
        {u'M', 0, MessageSkin_Normal}, {0, 0, MessageSkin_Normal}, {u'I', u'M', MessageSkin_Normal},
    };
    for (const Case& c : cases) EXPECT_EQ(GetMessageSkinKind(c.a, c.b), c.kind) << char(c.a) << char(c.b);
    EXPECT_STREQ(GetMessageSkinName(MessageSkin_MA), "MA");
    EXPECT_STREQ(GetMessageSkinName(MessageSkin_Normal), "Normal");
}

// The float factors sit just below their decimal values, so 800 * 0.03f is 23.99… and truncates to
// 23, and 800 * 0.04f truncates to 31. With 1024 the products 30.72 and 40.96 give 30 and 40.
TEST(MessageSkin, FontHeightsTruncateTheStoredFactors) {
    EXPECT_EQ(GetSkinFontHeight(800, 0.03f), 23);
    EXPECT_EQ(GetSkinFontHeight(800, 0.04f), 31);
    EXPECT_EQ(GetSkinFontHeight(1024, 0.03f), 30);
    EXPECT_EQ(GetSkinFontHeight(1024, 0.04f), 40);
}

TEST(MessageSkin, SpeakerKeysTranslateOrStayAsTheyAre) {
    // SpeakerNames is global, so it is cleared before and after the test to keep entries from
    // leaking between tests.
    SpeakerNames.Clear();
    SpeakerNames.AddLine(u"MI\t美衣");
    EXPECT_EQ(TranslateSpeakerName(u"MI").Compare(u"美衣"), 0);
    EXPECT_EQ(TranslateSpeakerName(u"Nobody").Compare(u"Nobody"), 0);
    SpeakerNames.Clear();
}

class MessageSkinDraw : public qel::test::GLTest {
protected:
    void TearDown() override { FreeMessageSkin(); }

    // Texel (x, y) is (2x, 2y, 0) and opaque, so read-back colour tells where it was sampled.
    static qel::Texture2D* Banded() {
        // At 128 texels per side, 2x and 2y reach at most 254, so no channel wraps.
        std::vector<uint8_t> pixels(128 * 128 * 4);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                uint8_t* p = &pixels[(y * 128 + x) * 4];
                p[0] = uint8_t(2 * x);
                p[1] = uint8_t(2 * y);
                p[2] = 0;
                p[3] = 255;
            }
        auto* texture = new qel::Texture2D(pixels.data(), 128, 128, GL_RGBA, GL_RGBA8, false);
        texture->blend.Set(1);
        MessageSkinObjects.Add(texture);
        return texture;
    }
    static qel::Texture2D* Solid() {
        std::vector<uint8_t> pixels(4 * 4 * 4, 255);
        auto* texture = new qel::Texture2D(pixels.data(), 4, 4, GL_RGBA, GL_RGBA8, false);
        MessageSkinObjects.Add(texture);
        return texture;
    }
};

// The tolerance of 6 allows for filtering and blending rounding. Alpha is not compared.
void ExpectNear(std::array<uint8_t, 4> pixel, int r, int g, int b) {
    EXPECT_NEAR(pixel[0], r, 6);
    EXPECT_NEAR(pixel[1], g, 6);
    EXPECT_NEAR(pixel[2], b, 6);
}

TEST_F(MessageSkinDraw, MessageBoxDrawsItsEdgePiecesOverTheFill) {
    MessageBoxTextures[MessageSkin_MA] = Banded();
    MessageBoxTextures[MessageSkin_Normal] = Solid();
    // Over a 128-wide box, each texel of the ends maps to one pixel; L=100, T=100, R=328, B=200.
    DrawMessageBox(u"AM", qel::RectScope(100, 100, 228, 100), qel::Color4f(0, 0, 1, 0.5f), 1.0f);
    // Bottom edge: x 112..316 spans texels 12..116, y 197..200 rows 97..100.
    ExpectNear(qel::test::ReadCanvasPixel(150, 198), 63, 197, 0);
    ExpectNear(qel::test::ReadCanvasPixel(105, 100), 2 * 5, 0, 0);                 // left end, top row
    ExpectNear(qel::test::ReadCanvasPixel(322, 100), 2 * 122, 0, 0);               // right end
    // The fill is blue at alpha 0.5, which reads back as about 128 in the blue channel.
    ExpectNear(qel::test::ReadCanvasPixel(200, 150), 0, 0, 128);                   // inside: only the fill
    EXPECT_EQ(qel::test::ReadCanvasPixel(99, 150)[3], 0) << "nothing outside the rectangle";

    // "TU" maps to Normal, as in the colour-code test, so the solid white texture is drawn.
    DrawMessageBox(u"TU", qel::RectScope(400, 300, 100, 100), qel::Color4f(0, 0, 0, 1), 1.0f);
    ExpectNear(qel::test::ReadCanvasPixel(405, 350), 255, 255, 255);  // Normal: the solid texture
}

TEST_F(MessageSkinDraw, NameAndSelectBoxesDrawLinesAndMissingTexturesOnlyTheFill) {
    NameBoxTextures[MessageSkin_Normal] = Banded();
    // Two spaces also choose Normal, so the banded texture stored under Normal is the one drawn.
    DrawNameBox(u"  ", qel::RectScope(0, 0, 96, 40), qel::Color4f(0, 0, 0, 1), 1.0f);
    ExpectNear(qel::test::ReadCanvasPixel(48, 1), 2 * 48, 2 * 3, 0);  // v 0.015625.. = row 2..5
    ExpectNear(qel::test::ReadCanvasPixel(48, 20), 0, 0, 0);
    // Without a loaded texture the box is only its fill.
    DrawSelectBox(qel::RectScope(200, 0, 50, 50), qel::Color4f(1, 0, 0, 1), 1.0f);
    ExpectNear(qel::test::ReadCanvasPixel(210, 1), 255, 0, 0);
}

TEST_F(MessageSkinDraw, InitMakesEmptyTexturesAndTheFontsAndFreeDropsAll) {
    qel::test::FakeGlyphSource glyphs;
    DataArchive.reset();
    LocalArchive.reset();
    InitMessageSkin();
    // The count stays at 19 after a second init, which shows the objects are rebuilt rather than
    // appended.
    EXPECT_EQ(MessageSkinObjects.GetCount(), 19);
    ASSERT_NE(MessageBoxTextures[MessageSkin_SE], nullptr);
    // With no archives loaded, the texture object exists but holds no GL texture.
    EXPECT_EQ(MessageBoxTextures[MessageSkin_SE]->GetGLName(), 0u);
    ASSERT_NE(MessageFont, nullptr);
    // 23 and 31 are the heights GetSkinFontHeight gives for 800 with 0.03f and 0.04f.
    EXPECT_EQ(MessageFont->GetCharHeight(), 23);
    ASSERT_NE(LargeMessageFont, nullptr);
    EXPECT_EQ(LargeMessageFont->GetCharHeight(), 31);
    ASSERT_NE(MenuFont, nullptr);
    InitMessageSkin();  // made again, not added twice
    EXPECT_EQ(MessageSkinObjects.GetCount(), 19);

    FreeMessageSkin();
    EXPECT_EQ(MessageSkinObjects.GetCount(), 0);
    EXPECT_EQ(CursorTexture, nullptr);
    EXPECT_EQ(SymbolTexture, nullptr);
    EXPECT_EQ(MessageFont, nullptr);
    EXPECT_EQ(LargeMessageFont, nullptr);
    EXPECT_EQ(MenuFont, nullptr);
    // Nothing reaches through the freed globals.
    DrawMessageBox(u"MI", qel::RectScope(0, 0, 10, 10), qel::Color4f(0, 0, 0, 1), 1);
    // Font units are cleared here because this fixture's TearDown frees only the skin.
    qel::ClearFontUnits();
}

}  // namespace
}  // namespace avg

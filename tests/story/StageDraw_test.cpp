// The background and character layers drawn and read back: colour layers, pictures made in code,
// a picture kept on screen while the cache turns over, the shake and the rain switches.
#include <memory>

#include "engine/graphics/Rain.h"
#include "game/story/BackManage.h"
#include "game/story/CharManage.h"
#include "game/story/CharacterTable.h"
#include "game/story/PictureBuffer.h"
#include "story/PictureFixture.h"
#include "story/ScriptedVM.h"
#include "story/StageFixture.h"

namespace story_test {
namespace {

class StageDrawTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        ArchiveFiles data;
        // One 8x8 red picture is the background that later tests look for by the short name RED.
        data.Add(u"BG\\RED.KPT", SolidPicture(8, 8, {{255, 0, 0, 255}}));
        for (int i = 0; i < 30; ++i) {
            // Letter i % 26 and digit i / 26 give thirty distinct names; for example, i = 27 gives
            // OTHERB1. These fill the cache in the test of a shown picture.
            data.Add(u"BG\\OTHER" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26) + u".KPT",
                     SolidPicture(2, 2, {{0, 0, 255, 255}}));
        }
        // Two layers, green then blue; the character test reads green, the first layer.
        data.Add(u"Character\\AB\\AB01.KPT", SolidPicture(8, 8, {{0, 255, 0, 255}, {0, 0, 255, 255}}));
        OpenGame({}, data);
        // The picture cache is made before the manager, and one test frees it while the manager
        // still holds a layer.
        avg::CreatePictureBuffer();
        manager = std::make_unique<avg::BackManage>(&control, &vm);
    }
    void TearDown() override {
        // The manager is dropped before the base fixture tears down, the reverse of the order
        // SetUp made them in.
        manager.reset();
        PictureTest::TearDown();
    }
    // Update comes before Draw; the character test shows that Draw with no Update draws nothing.
    void DrawFrame() {
        manager->Update();
        manager->Draw();
    }
    StageStateControl control;
    ScriptedVM vm;
    std::unique_ptr<avg::BackManage> manager;
};

// Layer 1 names no picture and is limited to its end rect. It reads black at (100, 300), while
// (700, 300), outside that rect, shows the white of layer 0.
TEST_F(StageDrawTest, MissingPictureDrawsItsColourAndWhiteHalfCovers) {
    manager->SetBackground(0, u"BG_WHITE");
    manager->SetBackground(1, u"NOSUCH");
    manager->SetEndRect(1, 0, 0, 320, 448);
    DrawFrame();
    EXPECT_EQ(qel::test::ReadCanvasPixel(100, 300), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(qel::test::ReadCanvasPixel(700, 300), (Pixel{255, 255, 255, 255}));

    manager->ClearBackgroundAll();
    manager->SetBackground(0, u"RED");
    manager->SetBackground(1, u"BG_WHITE");
    // White at half alpha over red keeps red at 255 and gives green of about 255 × 0.5 ≈ 128.
    // Reading two opposite corners shows that the layer covers the whole canvas.
    manager->SetFadeAlpha(1, 0.5f, 0.5f);
    manager->SetBackgroundAngle(1, 45, 45);  // a colour layer is never turned
    DrawFrame();
    for (auto [x, y] : {std::pair{2, 2}, std::pair{797, 597}}) {
        const Pixel pixel = qel::test::ReadCanvasPixel(x, y);
        EXPECT_EQ(pixel[0], 255);
        EXPECT_NEAR(pixel[1], 128, 2);
    }
}

TEST_F(StageDrawTest, AShownPictureSurvivesOtherLookups) {
    manager->SetBackground(0, u"RED");
    for (int i = 0; i < 30; ++i) {
        std::u16string name = u"OTHER" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26);
        // Thirty other lookups go through the cache, but RED, already set on layer 0, must still
        // draw afterwards.
        EXPECT_NE(avg::GetPictureByName(name.c_str(), false), nullptr);
    }
    DrawFrame();
    EXPECT_EQ(qel::test::ReadCanvasPixel(400, 300), (Pixel{255, 0, 0, 255}));
    // The cache gone, the hold is empty and the layer draws nothing over the black clear.
    avg::FreePictureBuffer();
    DrawFrame();
    EXPECT_EQ(qel::test::ReadCanvasPixel(400, 300), (Pixel{0, 0, 0, 255}));
}

TEST_F(StageDrawTest, ShakeMovesWholePixelsAndLeavesTheMatrixBalanced) {
    manager->SetBackground(0, u"RED");
    manager->SetEndRect(0, 0, 0, 320, 448);
    // Modes 4, 5 and then 0 run twenty frames each. The modelview depth of 1 after each frame
    // shows that every push during the draw was popped.
    for (int mode : {4, 5, 0}) {
        manager->SetShake(mode);
        for (int i = 0; i < 20; ++i) {
            DrawFrame();
            GLint depth = 0;
            glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
            EXPECT_EQ(depth, 1);
            // Mode 4 moves vertically only: the column at the left edge stays red.
            EXPECT_EQ(qel::test::ReadCanvasPixel(0, 300)[0], 255);
            // Just right of the end rect the red channel stays 0 in every mode.
            EXPECT_EQ(qel::test::ReadCanvasPixel(402, 300)[0], 0);
        }
    }
    EXPECT_TRUE(qel::test::TakeGLErrors().empty());
}

TEST_F(StageDrawTest, RainCoversTheCanvasAndStopsAtOnceWhileSkipping) {
    manager->StartRain(200, 20, 1, 10, 2);
    // The rain's area is as wide as the canvas, 800.
    ASSERT_NE(manager->rain, nullptr);
    EXPECT_FLOAT_EQ(manager->rain->area.Width, 800);
    EXPECT_EQ(manager->rain->GetDropCount(), 10);  // reset: a twentieth at once
    DrawFrame();
    EXPECT_GT(manager->rain->GetDropCount(), 10);
    // Outside skip mode, stopping only marks the rain stopped and keeps it; in skip mode the same
    // call drops it at once.
    manager->StopRain();
    EXPECT_TRUE(manager->rain->IsStopped());
    avg::SkipMode = true;
    manager->StopRain();
    EXPECT_EQ(manager->rain, nullptr);
}

TEST_F(StageDrawTest, CharacterCoversTheCanvasAndFacesDrawOverIt) {
    avg::data::LoadCharacterTable();  // no "Character.CPP": the picture cache alone
    avg::data::SetCharacter(u"AB", u"Name", 0);
    avg::CharManage characters(&control, &vm);
    characters.SetCharacter(0, u"AB01");
    // The pixel reads all zero, alpha included, so nothing at all was written.
    characters.Draw();  // not yet updated: nothing
    EXPECT_EQ(qel::test::ReadCanvasPixel(400, 300), (Pixel{0, 0, 0, 0}));
    ASSERT_NE(characters.current[0]->GetPicture(), nullptr);
    characters.Update();
    characters.Draw();
    EXPECT_EQ(qel::test::ReadCanvasPixel(400, 300), (Pixel{0, 255, 0, 255}));
    characters.SetFace(0, u"BG_WHITE");
    // The face box covers the centre (400, 300), turning it white, while (100, 100) keeps the
    // character's green.
    characters.SetFaceCoord(0, 0.25f, 0.25f, 0.5f, 0.5f);
    characters.SetFaceAlpha(0, 1);
    characters.Update();
    characters.Draw();
    EXPECT_EQ(qel::test::ReadCanvasPixel(400, 300), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(qel::test::ReadCanvasPixel(100, 100), (Pixel{0, 255, 0, 255}));
}

}  // namespace
}  // namespace story_test

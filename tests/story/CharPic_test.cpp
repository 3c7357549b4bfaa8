/*
 * Tests the character picture sprite through the real drawing path, with colours read back from
 * the canvas. Before every test the fixture puts pictures in an in-memory archive, registers the
 * codes "AI" and "SE" in the character table, and creates a picture cache of 36 entries. Each test
 * places a sprite over a known canvas rectangle, calls Update to choose the mouth frame, then
 * calls Draw and reads the pixel at the rectangle's middle. A sprite shows nothing until its first
 * Update. Talking is driven by setting mouth_end, mouth_period and mouth_count directly.
 */
#include "game/story/CharPic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "game/story/CharacterTable.h"
#include "game/story/FadeAndScaleObject.h"
#include "game/story/GameData.h"
#include "story/PictureFixture.h"

namespace story_test {
namespace {

using Rgb = std::array<uint8_t, 3>;

// Each mouth frame of a test picture is filled with one of these opaque colours, so the colour
// read at the middle of the picture tells which frame was drawn.
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
// A cleared canvas reads back as this colour, so a black result means nothing was drawn at that
// point.
constexpr Rgb kBlack{0, 0, 0};

// Drops the alpha channel so results compare as three colour values.
Rgb RgbAt(int x, int y) {
    Pixel pixel = qel::test::ReadCanvasPixel(x, y);
    return {pixel[0], pixel[1], pixel[2]};
}

// Characters "AI" and "SE" in the table; pictures with one colour per mouth frame: AI01 red,
// green, blue; AI02 red, green; AI03 red; AI04 white; ZZ01 (a code not in the table) red,
// green, blue; and 40 small pictures "SE00" ... "SE39" to churn the cache.
class CharPicTest : public PictureTest {
protected:
    // The cache holds 36 pictures while the archive has 40 fillers, so loading every filler must
    // push earlier entries out. The cache is built over the archive that OpenGame opens, so it has
    // to be created after that call.
    void SetUp() override {
        PictureTest::SetUp();
        ArchiveFiles data;
        data.Add(u"Character\\AI\\AI01.KPT", SolidPicture(4, 4, {kRed, kGreen, kBlue}));
        data.Add(u"Character\\AI\\AI02.KPT", SolidPicture(4, 4, {kRed, kGreen}));
        data.Add(u"Character\\AI\\AI03.KPT", SolidPicture(4, 4, {kRed}));
        data.Add(u"Character\\AI\\AI04.KPT", SolidPicture(4, 4, {{255, 255, 255, 255}}));
        data.Add(u"Character\\ZZ\\ZZ01.KPT", SolidPicture(4, 4, {kRed, kGreen, kBlue}));
        // Fillers are 1 x 1 single-layer pictures in the folder "SE", with names built by Filler.
        for (int i = 0; i < 40; ++i) data.Add(u"Character\\SE\\" + Filler(i) + u".KPT", SolidPicture(1, 1, {kBlue}));
        OpenGame(ArchiveFiles(), data);
        // A face count of 0 is enough here: only the code matters for char_index.
        avg::data::SetCharacter(u"AI", u"爱", 0);
        avg::data::SetCharacter(u"SE", u"星", 0);
        avg::data::CharacterPictureBuffer =
            std::make_unique<avg::data::CharacterPictureCache>(avg::DataArchive.get(), 36);
    }

    // Builds a two-digit name: 7 gives "SE07" and 39 gives "SE39", so every filler has the code
    // "SE".
    static std::u16string Filler(int i) {
        return u"SE" + std::u16string(1, char16_t(u'0' + i / 10)) + std::u16string(1, char16_t(u'0' + i % 10));
    }

    // A picture placed over (100, 100)-(140, 140) on the 800 x 600 canvas.
    static void Place(avg::CharPic& picture, const char16_t* name) {
        picture.SetPicture(name);
        // Position and size are fractions of the 800 x 600 canvas: 100 / 800 = 0.125 of the width,
        // and 40 / 600 is about 0.0667 of the height.
        picture.left = 100.0f / 800;
        picture.top = 100.0f / 600;
        picture.width = 40.0f / 800;
        picture.height = 40.0f / 600;
    }

    // Draws the picture alone and reads the middle of its rectangle.
    static Rgb Shown(avg::CharPic& picture, qel::Color3f tint = {1, 1, 1}) {
        // Clearing first means that a black result proves this draw put nothing at (120, 120).
        ClearCanvas();
        // The last three arguments are the angle and the x and y offsets, as the angle test shows;
        // zeros draw the plain rectangle.
        picture.Draw(tint, 0, 0, 0);
        return RgbAt(120, 120);
    }

    static void Speak(avg::CharPic& picture, int32_t period) {
        // An end far past the current time keeps the talk going for the whole test. Resetting
        // mouth_count makes the phases count from this call.
        picture.mouth_end = qel::GetDoubleTime() + 1e6;
        picture.mouth_period = period;
        picture.mouth_count = 0;
    }
};

TEST_F(CharPicTest, SilentShowsLayerZeroAndSpeakingCyclesTheMouth) {
    avg::CharPic picture;
    Place(picture, u"AI01");
    EXPECT_EQ(picture.char_index, 0);
    ASSERT_NE(picture.GetPicture(), nullptr);
    // No Update has chosen a frame yet, so Draw shows nothing.
    EXPECT_EQ(Shown(picture), kBlack);  // not updated yet
    picture.Update();
    EXPECT_EQ(picture.frame, 0);
    EXPECT_EQ(Shown(picture), (Rgb{255, 0, 0}));

    // With a period of one update the phases are the updates themselves: 1 to 5, then a new
    // cycle from phase 0 with a period of 6 to 9.
    Speak(picture, 1);
    // With a period of 1 the first cycle shows frames 1, 2, 1, 2, 1 (green, blue), then frame 0
    // (red) when the cycle ends.
    const Rgb expected[] = {{0, 255, 0}, {0, 0, 255}, {0, 255, 0}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
    for (const Rgb& colour : expected) {
        picture.Update();
        EXPECT_EQ(Shown(picture), colour) << picture.mouth_count;
    }
    // The new period is not a fixed value, so only its bounds are checked.
    int32_t period = picture.mouth_period;
    EXPECT_GE(period, 6);
    EXPECT_LE(period, 9);
    std::vector<int32_t> frames;
    // Sampling at each multiple of the period reads one frame per phase; i runs up to 6 * period -
    // 1, which gives five samples.
    for (int i = 1; i < 6 * period; ++i) {
        picture.Update();
        if (i % period == 0) frames.push_back(picture.frame);
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 1, 2, 1}));

    // An end of 0 lies in the past, so the next Update goes back to frame 0.
    picture.mouth_end = 0;  // the talk ends
    picture.Update();
    EXPECT_EQ(Shown(picture), (Rgb{255, 0, 0}));
}

TEST_F(CharPicTest, PicturesWithFewerLayersFallBackToLayerZero) {
    avg::CharPic two;
    avg::CharPic one;
    Place(two, u"AI02");
    Place(one, u"AI03");
    Speak(two, 1);
    Speak(one, 1);
    // Frames run 1, 2, 1, 2, 1 as before. A two-layer picture has no layer 2, so frame 2 draws
    // layer 0, which is red.
    const Rgb two_expected[] = {{0, 255, 0}, {255, 0, 0}, {0, 255, 0}, {255, 0, 0}, {0, 255, 0}};
    for (const Rgb& colour : two_expected) {
        two.Update();
        one.Update();
        EXPECT_EQ(Shown(two), colour) << two.frame;
        // A one-layer picture draws layer 0 for every frame.
        EXPECT_EQ(Shown(one), (Rgb{255, 0, 0})) << one.frame;
    }
}

TEST_F(CharPicTest, PicturesOutsideTheTableOrTheArchiveAreNotDrawn) {
    avg::CharPic stranger;
    Place(stranger, u"ZZ01");
    // ZZ01 is in the archive, but "ZZ" is not in the table. The sprite gets a picture and a
    // char_index of -1, and draws nothing.
    EXPECT_NE(stranger.GetPicture(), nullptr);  // it loads, but its code is unknown
    EXPECT_EQ(stranger.char_index, -1);
    stranger.Update();
    EXPECT_EQ(Shown(stranger), kBlack);

    avg::CharPic missing;
    // AI99 has a known code, so its index is 0, but it has no file. The sprite has no picture and
    // draws nothing.
    Place(missing, u"AI99");
    EXPECT_EQ(missing.GetPicture(), nullptr);
    EXPECT_EQ(missing.char_index, 0);
    missing.Update();
    EXPECT_EQ(Shown(missing), kBlack);

    missing.SetPicture(u"");  // an empty name changes nothing
    EXPECT_EQ(Text(missing.name), u"AI99");
}

// Loading all 40 fillers through the 36-entry cache evicts older entries, yet the wrapped sprite
// keeps a usable picture; freeing the whole buffer is what takes it away.
TEST_F(CharPicTest, ThePictureStaysWhileTheCacheChurns) {
    avg::FadeAndScaleObject<avg::CharPic> picture(0, {});
    Place(picture, u"AI01");
    picture.Update();
    for (int i = 0; i < 40; ++i) ASSERT_NE(avg::data::LoadCharacterPicture(Filler(i).c_str()), nullptr);
    ASSERT_NE(picture.GetPicture(), nullptr);
    EXPECT_EQ(Shown(picture), (Rgb{255, 0, 0}));

    // Once the cache is freed, GetPicture returns null and Draw leaves the canvas black.
    avg::data::FreeCharacterPictureBuffer();
    EXPECT_EQ(picture.GetPicture(), nullptr);
    EXPECT_EQ(Shown(picture), kBlack);
}

TEST_F(CharPicTest, AlphaAndTintAreClampedIntoRange) {
    avg::CharPic picture;
    Place(picture, u"AI01");
    picture.Update();
    picture.alpha = 1;
    ClearCanvas();
    picture.Draw({1, 1, 1}, 0, 0, 0);
    // The 60 x 60 area read from (90, 90) covers the 40 x 40 rectangle plus a 10-pixel margin on
    // each side, so any spill from alpha 2 would also show.
    std::vector<uint8_t> opaque = qel::test::ReadCanvasRGBA(90, 90, 60, 60);
    picture.alpha = 2;
    ClearCanvas();
    picture.Draw({1, 1, 1}, 0, 0, 0);
    EXPECT_EQ(qel::test::ReadCanvasRGBA(90, 90, 60, 60), opaque);
    picture.alpha = 0.5f;
    Rgb half = Shown(picture);
    // Red 255 at alpha 0.5 over black comes to about 128; the tolerance of 2 allows for rounding
    // in blending.
    EXPECT_NEAR(half[0], 128, 2);

    avg::CharPic white;
    Place(white, u"AI04");
    white.Update();
    // A white picture shows the tint itself: 1, 0.5 and 0 give 255, 128 and 0.
    EXPECT_EQ(Shown(white, {1, 0.5f, 0}), (Rgb{255, 128, 0}));
    // A tint of 2 is clamped to 1 and -1 to 0, so the colour is the same.
    EXPECT_EQ(Shown(white, {2, 0.5f, -1}), (Rgb{255, 128, 0}));
}

TEST_F(CharPicTest, AngleTurnsTheRectangleAboutItsCentre) {
    avg::CharPic picture;
    Place(picture, u"AI03");
    picture.width = 80.0f / 800;  // (100, 100)-(180, 120), centre (140, 110)
    picture.height = 20.0f / 600;
    picture.Update();
    ClearCanvas();
    // Turning by 90 degrees makes the 80 x 20 rectangle 20 x 80 about its centre (140, 110): x
    // runs from 130 to 150 and y from 70 to 150.
    picture.Draw({1, 1, 1}, 90, 0, 0);  // now (130, 70)-(150, 150)
    EXPECT_EQ(RgbAt(140, 73), (Rgb{255, 0, 0}));
    EXPECT_EQ(RgbAt(140, 147), (Rgb{255, 0, 0}));
    EXPECT_EQ(RgbAt(133, 110), (Rgb{255, 0, 0}));
    // (105, 110) and (175, 110) were inside before the turn and (140, 66) lies just above the new
    // top, so all three stay black.
    EXPECT_EQ(RgbAt(105, 110), kBlack);
    EXPECT_EQ(RgbAt(175, 110), kBlack);
    EXPECT_EQ(RgbAt(140, 66), kBlack);

    ClearCanvas();
    picture.Draw({1, 1, 1}, 0, 10, -5);  // offsets in canvas pixels
    // Offsets of 10 and -5 move the rectangle to (110, 95)-(190, 115). Its new top-left corner is
    // red, and (105, 110) to the left of it stays black.
    EXPECT_EQ(RgbAt(110, 95), (Rgb{255, 0, 0}));
    EXPECT_EQ(RgbAt(105, 110), kBlack);
}

// The top-left corner of what is drawn in (180, 180)-(240, 240).
std::pair<int, int> DrawnCorner() {
    std::vector<uint8_t> rows = qel::test::ReadCanvasRGBA(180, 180, 60, 60);
    // Starting at 1000 means an empty area returns (1000, 1000), which fails every comparison near
    // 200.
    int left = 1000, top = 1000;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (rows[size_t(y * 60 + x) * 4] != 0) {
                // Only the red byte of each RGBA quad is tested, since AI03 is red.
                left = std::min(left, x + 180);
                top = std::min(top, y + 180);
            }
    return {left, top};
}

TEST_F(CharPicTest, VibrationJittersByTheTwoDrawsInOrder) {
    avg::CharPic picture;
    Place(picture, u"AI03");
    picture.left = 200.0f / 800;
    picture.top = 200.0f / 600;
    picture.Update();
    picture.OpenVibration();

    // Resetting to the same seed replays the same random sequence. The expected corners match the
    // drawn ones only if each Draw takes two numbers: the first sets the vertical jitter, from -1
    // to 1, and the second the horizontal jitter, from -3 to 3.
    qel::SetRandomSeed(20240);
    std::vector<std::pair<int, int>> expected;
    for (int i = 0; i < 12; ++i) {
        uint32_t r1 = qel::GetRandom();
        uint32_t r2 = qel::GetRandom();
        // For example, r1 = 5 gives 5 % 3 - 1 = 1 and r2 = 10 gives 10 % 7 - 3 = 0, so the corner
        // is (200, 201).
        expected.emplace_back(200 + int(r2 % 7) - 3, 200 + int(r1 % 3) - 1);
    }
    qel::SetRandomSeed(20240);
    std::vector<std::pair<int, int>> drawn;
    for (int i = 0; i < 12; ++i) {
        ClearCanvas();
        picture.Draw({1, 1, 1}, 0, 0, 0);
        drawn.push_back(DrawnCorner());
        EXPECT_LE(std::abs(drawn.back().first - 200), 3);
        EXPECT_LE(std::abs(drawn.back().second - 200), 1);
    }
    EXPECT_EQ(drawn, expected);

    picture.CloseVibration();  // the matrix was put back each time
    ClearCanvas();
    picture.Draw({1, 1, 1}, 0, 0, 0);
    // The corner is back at exactly (200, 200), so the jitter did not build up across the twelve
    // draws.
    EXPECT_EQ(DrawnCorner(), (std::pair<int, int>{200, 200}));
}

}  // namespace
}  // namespace story_test

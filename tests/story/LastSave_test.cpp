#include "game/story/LastSave.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "PictureFixture.h"
#include "support/SteppedClock.h"

namespace story_test {
namespace {

class LastSaveTest : public PictureTest {
protected:
    qel::test::SteppedClock clock_;
};

// Two pictures stacked from top to bottom: red over green.
std::unique_ptr<qel::Texture2D> TwoFrames() {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const Pixel p = y < 4 ? Pixel{255, 0, 0, 255} : Pixel{0, 255, 0, 255};
            pixels.insert(pixels.end(), p.begin(), p.end());
        }
    auto texture = std::make_unique<qel::Texture2D>();
    EXPECT_TRUE(texture->Create(pixels.data(), 8, 8, GL_RGBA, GL_RGBA, false));
    return texture;
}

TEST_F(LastSaveTest, ShowsTheFirstPictureThenCyclesEveryInterval) {
    avg::LastSave notice;
    notice.texture = TwoFrames();
    // The notice covers (640, 30) to (800, 60) of the 800 x 600 canvas; its middle tells the frame.
    const auto shown = [&] {
        ClearCanvas();
        qel::ResetRenderState();
        qel::test::UseCanvas(qel::test::kCanvasWidth, qel::test::kCanvasHeight);
        notice.Draw();
        const Pixel p = qel::test::ReadCanvasPixel(720, 45);
        return p[0] > 200 ? 'r' : p[1] > 200 ? 'g' : '-';
    };
    EXPECT_EQ(shown(), 'r');  // frame 0, before the first update, shows the first picture
    notice.Update();
    EXPECT_EQ(notice.frame, 0);
    const struct {
        double milliseconds;
        int frame;
        char colour;
    } steps[] = {{30, 0, 'r'}, {30, 1, 'r'}, {60, 2, 'g'}, {60, 1, 'r'}, {60, 2, 'g'}};
    for (const auto& step : steps) {
        clock_.AdvanceMilliseconds(step.milliseconds);
        notice.Update();
        EXPECT_EQ(notice.frame, step.frame);
        EXPECT_EQ(shown(), step.colour);
    }
}

}  // namespace
}  // namespace story_test

#pragma once
// The story unit drawn and read back: the unit fixture with the test program's OpenGL context
// made current, the canvas reset, code-made fonts as the message fonts (every character a solid
// square of the font's height, advancing 8 pixels) and the picture cache; the story fixture's
// tear-down frees them. Header-only.
#include <GL/glew.h>

#include <memory>

#include "game/story/MessageSkin.h"
#include "game/story/PictureBuffer.h"
#include "gui/WidgetFonts.h"
#include "story/GameUnitFixture.h"
#include "story/PictureFixture.h"
#include "support/GLContext.h"

namespace story_test {

class GameUnitDrawTest : public GameUnitTest {
protected:
    static constexpr int kLargeHeight = 40;
    static constexpr int kMessageHeight = 20;

    void SetUp() override {
        GameUnitTest::SetUp();
        UseTestContext();
        ASSERT_FALSE(HasFatalFailure());
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        avg::LargeMessageFont = std::make_unique<qel::test::CodeFont>(kLargeHeight);
        avg::MessageFont = std::make_unique<qel::test::CodeFont>(kMessageHeight);
        avg::CreatePictureBuffer();
    }

    // One frame of the main loop with its drawing, as the application runs it.
    void DrawFrame(double milliseconds = 1000.0 / 60) {
        Frame(milliseconds);
        if (flow_->GetActiveObject() != nullptr) flow_->Draw();
    }
    void DrawFrames(int count) {
        for (int i = 0; i < count; ++i) DrawFrame();
    }

    static Pixel At(int x, int y) { return qel::test::ReadCanvasPixel(x, y); }
    static bool IsWhite(const Pixel& p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; }
    static bool IsDark(const Pixel& p) { return p[0] < 16 && p[1] < 16 && p[2] < 16; }
};

}  // namespace story_test

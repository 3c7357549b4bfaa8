#pragma once
// Fixtures for the effect tests: the picture fixture (a context, the canvas, the game's archives
// made in code) with a stepped clock, the scripted engine and a state control that records, and
// single-image textures made in code.
#include <GL/glew.h>

#include <cstdint>
#include <vector>

#include "engine/core/TDFNode.h"
#include "story/PictureFixture.h"
#include "story/ScriptedVM.h"
#include "story/StageFixture.h"
#include "support/SteppedClock.h"

namespace story_test {

// An RGB texture of width x height whose columns are the given colours in equal bands.
inline Bytes BandTexture(int32_t width, int32_t height, const std::vector<Pixel>& bands) {
    qel::TDFNode texture;
    texture.SetInt32(u"宽", width);
    texture.SetInt32(u"高", height);
    texture.SetInt8(u"色彩", 3);
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const Pixel& colour = bands[size_t(x) * bands.size() / size_t(width)];
            pixels.insert(pixels.end(), {colour[0], colour[1], colour[2]});
        }
    }
    texture.SetData(u"象素数据", pixels.data(), int32_t(pixels.size()));
    return qel::test::TreeToBytes(texture);
}

class EffectsTest : public PictureTest {
protected:
    void Step(double milliseconds) { clock.AdvanceMilliseconds(milliseconds); }
    static void ClearTo(float grey) {
        glClearColor(grey, grey, grey, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    static int Near(const Pixel& pixel, const Pixel& expected) {
        int worst = 0;
        for (int i = 0; i < 3; ++i) worst = std::max(worst, std::abs(int(pixel[i]) - int(expected[i])));
        return worst;
    }

    qel::test::SteppedClock clock;
    ScriptedVM vm;
    StageStateControl control;
};

}  // namespace story_test

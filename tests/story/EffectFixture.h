#pragma once
// Fixtures for the effect tests: the picture fixture with the stepped clock, state control and
// recording engine of the stage tests, and single-image pictures made in code.
#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/TDFNode.h"
#include "story/PictureFixture.h"
#include "story/StageFixture.h"
#include "support/KPTTrees.h"

namespace story_test {

// A single-image picture of the colour type (1..7) with the given pixel bytes.
inline Bytes SingleImage(int32_t width, int32_t height, int8_t color_type, const std::vector<uint8_t>& pixels) {
    qel::TDFNode root;
    root.SetInt32(u"宽", width);
    root.SetInt32(u"高", height);
    root.SetInt8(u"色彩", color_type);
    root.SetData(u"象素数据", pixels.data(), int32_t(pixels.size()));
    return qel::test::TreeToBytes(root);
}

inline Bytes SolidTexture(int32_t width, int32_t height, const std::vector<uint8_t>& rgba) {
    return SingleImage(width, height, 4, qel::test::FillPixels(width, height, rgba));
}

class EffectTest : public PictureTest {
protected:
    template <class Effect>
    void Frame(Effect& effect, double milliseconds = 50) {
        clock.AdvanceMilliseconds(milliseconds);
        effect.Update();
    }

    // Canvas pixels with any colour.
    static int CountLitPixels() {
        const std::vector<uint8_t> rgba =
            qel::test::ReadCanvasRGBA(0, 0, qel::test::kCanvasWidth, qel::test::kCanvasHeight);
        int lit = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) lit += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0;
        return lit;
    }

    qel::test::SteppedClock clock;
    ScriptedVM vm;
    StageStateControl control;
};

}  // namespace story_test

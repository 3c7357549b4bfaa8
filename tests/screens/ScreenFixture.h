#pragma once
// Fixtures for the screen kit and choice tests: the picture fixture (current folder, archives,
// OpenGL context), the code-made font as the menu and large message fonts, TEX pictures made in
// code, and the system sounds the screens play, recorded by number.
#include <memory>
#include <vector>

#include "engine/core/TDFNode.h"
#include "game/screens/ScreenSound.h"
#include "game/story/MessageSkin.h"
#include "gui/WidgetFonts.h"
#include "story/PictureFixture.h"

namespace screen_test {

using story_test::ArchiveFiles;
using story_test::Bytes;
using story_test::Pixel;

// A TEX picture of width x height in RGBA, each pixel from colour_at(x, y).
template <class ColourAt>
Bytes TexPicture(int32_t width, int32_t height, ColourAt colour_at) {
    qel::TDFNode root;
    root.SetInt32(u"宽", width);
    root.SetInt32(u"高", height);
    root.SetInt8(u"色彩", 4);
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            Pixel p = colour_at(x, y);
            pixels.insert(pixels.end(), p.begin(), p.end());
        }
    root.SetData(u"象素数据", pixels.data(), int32_t(pixels.size()));
    return qel::test::TreeToBytes(root);
}

inline Bytes SolidTex(int32_t width, int32_t height, Pixel colour) {
    return TexPicture(width, height, [colour](int32_t, int32_t) { return colour; });
}

class ScreenTest : public story_test::PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        Sounds().clear();
        previous_listener_ = avg::SetSystemSoundListener([](int32_t n) { Sounds().push_back(n); });
        avg::MenuFont = std::make_unique<qel::test::CodeFont>();
        avg::LargeMessageFont = std::make_unique<qel::test::CodeFont>();
    }
    void TearDown() override {
        avg::SetSystemSoundListener(previous_listener_);
        avg::MenuFont.reset();
        avg::LargeMessageFont.reset();
        PictureTest::TearDown();
    }

    // The system sounds played since the test began, in order.
    static std::vector<int32_t>& Sounds() {
        static std::vector<int32_t> sounds;
        return sounds;
    }

private:
    avg::SystemSoundListener previous_listener_ = nullptr;
};

}  // namespace screen_test

#pragma once
// Fixtures for the picture tests: the story fixture with the test program's OpenGL context made
// current and the canvas reset, and pictures made in code for the archives.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/TDFNode.h"
#include "engine/graphics/RenderState.h"
#include "story/StoryFixture.h"
#include "support/GLContext.h"
#include "support/KPTTrees.h"

namespace story_test {

using Pixel = std::array<uint8_t, 4>;

// A layered picture of width x height whose layers are each one opaque RGBA colour over the whole
// picture.
inline Bytes SolidPicture(int32_t width, int32_t height, const std::vector<Pixel>& layer_colours) {
    std::vector<qel::test::KPTLayerRecipe> layers;
    for (const Pixel& colour : layer_colours) {
        qel::test::KPTLayerRecipe recipe;
        recipe.width = width;
        recipe.height = height;
        recipe.color_type = 4;
        recipe.pixels = qel::test::FillPixels(width, height, {colour[0], colour[1], colour[2], colour[3]});
        layers.push_back(recipe);
    }
    return qel::test::TreeToBytes(*qel::test::MakeKPTTree(width, height, layers));
}

// A picture of one layer of width x height whose pixels colour_at(x, y) gives, RGBA.
template <class ColourAt>
Bytes PatternPicture(int32_t width, int32_t height, ColourAt colour_at) {
    qel::test::KPTLayerRecipe layer;
    layer.width = width;
    layer.height = height;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const Pixel p = colour_at(x, y);
            layer.pixels.insert(layer.pixels.end(), p.begin(), p.end());
        }
    return qel::test::TreeToBytes(*qel::test::MakeKPTTree(width, height, {layer}));
}

// The test program's context made current, with no errors pending, the render state reset and
// the canvas at its default size.
inline void UseTestContext() {
    qel::platform::GLWindow* window = qel::test::GetTestWindow();
    ASSERT_NE(window, nullptr);
    window->MakeCurrent();
    qel::test::TakeGLErrors();
    qel::ResetRenderState();
    qel::test::UseCanvas(qel::test::kCanvasWidth, qel::test::kCanvasHeight);
}

class PictureTest : public StoryTest {
protected:
    void SetUp() override {
        StoryTest::SetUp();
        UseTestContext();
        ClearCanvas();
    }

    static void ClearCanvas() {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
};

}  // namespace story_test

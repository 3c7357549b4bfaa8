/*
 * Checks KPTSame, a layered picture in which layer zero is the base. Every later layer takes the
 * base's rectangle. When drawn, a later layer is composed on demand from the base plus its own
 * patch: an RGB patch replaces pixels and an RGBA patch blends over them. Layer zero's visibility,
 * opacity and blend apply to every layer. Unusable layers log and draw nothing. Loading must look
 * layers up in work linear in their count. Each test draws into the GL canvas of test::GLTest and
 * reads single pixels back.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/TDFNode.h"
#include "engine/graphics/KPTSame.h"
#include "support/GLContext.h"
#include "support/KPTTrees.h"
#include "support/LogRecorder.h"

namespace qel {
namespace {

using test::FillPixels;
using test::KPTLayerRecipe;
using test::MakeKPTTree;
using test::ReadCanvasPixel;
using Pixel = std::array<uint8_t, 4>;

// Builds a w x h layer whose every pixel repeats pixel. For the layer to be usable, pixel must
// hold as many bytes as the colour type needs.
KPTLayerRecipe SolidRecipe(int32_t left, int32_t top, int32_t w, int32_t h, int8_t type, std::vector<uint8_t> pixel) {
    KPTLayerRecipe recipe;
    recipe.left = left;
    recipe.top = top;
    recipe.width = w;
    recipe.height = h;
    recipe.color_type = type;
    recipe.pixels = FillPixels(w, h, pixel);
    return recipe;
}

class KPTSameTest : public test::GLTest {};

TEST_F(KPTSameTest, PatchesReplaceClipAndBlendOverTheBase) {
    // Base: 8 x 4 RGB grey at (2, 1). Layer 1 replaces 2 x 2 at (4, 2); layer 2 is a half-transparent
    // RGBA patch reaching past the base's right edge.
    KPTSame picture;
    // The canvas is 12 x 6. The third recipe's single row at y 1 spans x 8..13, while the base
    // ends at x 9.
    ASSERT_TRUE(picture.LoadNode(MakeKPTTree(12, 6,
                                             {SolidRecipe(2, 1, 8, 4, 3, {100, 100, 100}), SolidRecipe(4, 2, 2, 2, 3, {255, 0, 0}),
                                              SolidRecipe(8, 1, 6, 1, 4, {0, 0, 255, 128})})
                                     .get(),
                                 0, false));
    ASSERT_EQ(picture.GetLayerCount(), 3);
    // The casts rely on KPTSame building KPTSameLayer objects for its layers.
    auto* layer1 = static_cast<KPTSameLayer*>(picture.GetLayer(1));
    auto* layer2 = static_cast<KPTSameLayer*>(picture.GetLayer(2));
    EXPECT_FALSE(layer1->IsComposed());
    EXPECT_EQ(layer2->left, 2);  // every layer takes the base's rectangle
    EXPECT_EQ(layer2->width, 8);

    // Layers are composed lazily, so layer 1 stays uncomposed. Pixel (9,1) blends blue at alpha
    // 128/255 ≈ 0.502 over grey 100: red is 100 × 0.498 ≈ 50, and blue is 255 × 0.502 + 100 ×
    // 0.498 ≈ 178.
    picture.DrawLayer(2, 0, 0, 1, 1);  // layer 2 first: composes only itself
    EXPECT_TRUE(layer2->IsComposed());
    EXPECT_FALSE(layer1->IsComposed());
    const Pixel blended = ReadCanvasPixel(9, 1);
    EXPECT_NEAR(blended[0], 50, 1);
    EXPECT_NEAR(blended[2], 178, 1);
    EXPECT_EQ(ReadCanvasPixel(10, 1), (Pixel{0, 0, 0, 0}));  // clipped to the base
    // Layer 2's composed image includes the base, so the base's corner shows grey.
    EXPECT_EQ(ReadCanvasPixel(2, 1), (Pixel{100, 100, 100, 255}));

    glClear(GL_COLOR_BUFFER_BIT);
    picture.DrawLayer(1, 0, 0, 1, 1);
    EXPECT_EQ(ReadCanvasPixel(4, 2), (Pixel{255, 0, 0, 255}));  // replaced, not blended
    EXPECT_EQ(ReadCanvasPixel(5, 3), (Pixel{255, 0, 0, 255}));
    // (6,2) lies just right of the 2 x 2 patch, so the base shows there; (1,1) lies left of the
    // base, so nothing is drawn.
    EXPECT_EQ(ReadCanvasPixel(6, 2), (Pixel{100, 100, 100, 255}));
    EXPECT_EQ(ReadCanvasPixel(1, 1), (Pixel{0, 0, 0, 0}));
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

// Layer zero's opacity of 128 gives every layer alpha 128/255 and turns mode-one blending on even
// for RGB. The patch's own hidden flag, opacity and dark key are ignored.
TEST_F(KPTSameTest, LayerZeroDecidesVisibilityAndOpacityForAll) {
    KPTLayerRecipe base = SolidRecipe(0, 0, 4, 4, 3, {200, 200, 200});
    base.opacity = 128;
    KPTLayerRecipe patch = SolidRecipe(0, 0, 1, 1, 3, {0, 0, 0});
    patch.opacity = 255;
    patch.visible = false;
    patch.blend = "dark";
    KPTSame picture;
    ASSERT_TRUE(picture.LoadNode(MakeKPTTree(4, 4, {base, patch}).get(), 0, false));
    for (int i = 0; i < 2; ++i) {
        const KPTLayer* layer = picture.GetLayer(i);
        EXPECT_TRUE(layer->visible);
        EXPECT_TRUE(layer->blend.Is(1));
        EXPECT_NEAR(layer->color.a, 128 / 255.0, 1e-6);
    }
    // Hiding the base hides every layer. At opacity 255 an RGB layer has blending off.
    base.opacity = 255;
    base.visible = false;
    ASSERT_TRUE(picture.LoadNode(MakeKPTTree(4, 4, {base, patch}).get(), 0, false));
    EXPECT_FALSE(picture.GetLayer(1)->visible);
    EXPECT_FALSE(picture.GetLayer(1)->blend.enabled);
    picture.Draw(0, 0, 1, 1);
    EXPECT_EQ(ReadCanvasPixel(1, 1), (Pixel{0, 0, 0, 0}));
}

TEST_F(KPTSameTest, UnusableLayersDrawNothing) {
    struct Case {
        const char* what;
        KPTLayerRecipe base;
        KPTLayerRecipe patch;
        bool base_draws;
    };
    // A 2 x 2 RGB layer needs 12 bytes, so five bytes is short; colour type 8 is refused by the
    // loader.
    KPTLayerRecipe good = SolidRecipe(0, 0, 2, 2, 3, {9, 9, 9});
    KPTLayerRecipe bad_type = good;
    bad_type.color_type = 8;
    KPTLayerRecipe short_raw = good;
    short_raw.pixels.resize(5);
    const Case cases[] = {
        {"patch of type 8", good, bad_type, true},
        {"short patch", good, short_raw, true},
        {"base of type 8", bad_type, good, false},
        {"short base", short_raw, good, false},
    };
    // A bad patch leaves layer 1 blank while the base still draws. A bad base leaves both blank,
    // since each layer is composed from it. Every bad layer logs at least one line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogRecorder log;
        glClear(GL_COLOR_BUFFER_BIT);
        KPTSame picture;
        ASSERT_TRUE(picture.LoadNode(MakeKPTTree(2, 2, {c.base, c.patch}).get(), 0, false));
        EXPECT_GE(log.Count(), 1u);
        picture.DrawLayer(1, 0, 0, 1, 1);
        EXPECT_EQ(ReadCanvasPixel(0, 0), (Pixel{0, 0, 0, 0}));
        picture.DrawLayer(0, 0, 0, 1, 1);
        EXPECT_EQ(ReadCanvasPixel(0, 0)[3], c.base_draws ? 255 : 0);
    }
    // A missing layer node: that layer is empty and hidden.
    auto tree = MakeKPTTree(2, 2, {good, good});
    // Renaming the second layer's node hides it from lookup. The count still says two, so layer 1
    // exists but is empty.
    tree->FindChild(String(u"第1层"))->SetName(String(u"第7层"));
    test::LogRecorder log;
    KPTSame picture;
    ASSERT_TRUE(picture.LoadNode(tree.get(), 0, false));
    EXPECT_EQ(picture.GetLayerCount(), 2);
    picture.DrawLayer(1, 0, 0, 1, 1);
    EXPECT_EQ(ReadCanvasPixel(0, 0), (Pixel{0, 0, 0, 0}));
    // An empty tree may either fail to load or load with no layers; either outcome passes.
    EXPECT_FALSE(picture.LoadNode(MakeKPTTree(2, 2, {}).get(), 0, false) &&
                 picture.GetLayerCount() != 0);
}

// The children the readers' searches by name pass while they read a picture of n small layers.
template <class Picture>
uint64_t SearchStepsToRead(int n) {
    const std::vector<KPTLayerRecipe> layers(size_t(n), SolidRecipe(0, 0, 1, 1, 4, {1, 2, 3, 4}));
    const std::unique_ptr<TDFNode> tree = MakeKPTTree(4, 4, layers);
    Picture picture;
    // GetSearchSteps is a running counter, so the difference isolates this one load.
    const uint64_t before = TDFNode::GetSearchSteps();
    EXPECT_TRUE(picture.LoadNode(tree.get(), 0, false));
    EXPECT_EQ(picture.GetLayerCount(), n);
    return TDFNode::GetSearchSteps() - before;
}

// A figure with many variants, as a layered picture with many layers, is read in work that grows
// with its layers: twice the layers, about twice the children looked at (a search of all the
// root's children for each layer would make it four times).
TEST_F(KPTSameTest, ReadersLookUpLayersInWorkLinearInTheLayers) {
    constexpr int kLayers = 600;
    // Reads 600 and then 1200 one-pixel RGBA layers.
    const uint64_t same[] = {SearchStepsToRead<KPTSame>(kLayers), SearchStepsToRead<KPTSame>(2 * kLayers)};
    const uint64_t layered[] = {SearchStepsToRead<KPT>(kLayers), SearchStepsToRead<KPT>(2 * kLayers)};
    for (const uint64_t* steps : {same, layered}) {
        // Each layer is looked up at least once, so more than kLayers steps are taken. The second
        // bound keeps growth under 2.3 times. For example, 1800 steps for 600 layers allows at
        // most 4139 for 1200, while a quadratic search would need about 7200.
        EXPECT_GT(steps[0], uint64_t(kLayers));
        EXPECT_LT(steps[1] * 10, steps[0] * 23) << steps[0] << " then " << steps[1];
    }
}

}  // namespace
}  // namespace qel

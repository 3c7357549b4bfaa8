/*
 * Tests KPT, the layered picture read from a tree of named TDFNode children, and the SaveKPT and
 * SaveScreenKPT writers. Loading sets each layer's rectangle, colour type, opacity, visibility and
 * blend key, then builds textures, which KPTLayerPOT keeps as bars. Drawing, SetAlpha and SetColor
 * then act on those layers, and IsOpaque reports whether one layer fully covers the picture. The
 * fixture adds a GL canvas, the program plug-ins and a temporary folder for saved files. Damaged,
 * oversized and randomly mutated trees must fail, or yield empty layers with a log line.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/MemStream.h"
#include "engine/core/SystemPaths.h"
#include "engine/core/TDFNode.h"
#include "engine/graphics/KPT.h"
#include "engine/graphics/KPTLayerPOT.h"
#include "engine/graphics/PictureLimits.h"
#include "engine/graphics/RenderState.h"
#include "support/ProgramPlugIns.h"
#include "support/GLContext.h"
#include "support/KPTTrees.h"
#include "support/LogRecorder.h"
#include "support/TempFolder.h"

namespace qel {
namespace {

using test::FillPixels;
using test::KPTLayerRecipe;
using test::LogRecorder;
using test::MakeKPTTree;
using test::ReadCanvasPixel;
using Pixel = std::array<uint8_t, 4>;

using test::UseProgramPlugIns;

// This is the same recipe helper as in the KPTSame tests: a w x h layer filled with one pixel
// value.
KPTLayerRecipe Solid(int32_t left, int32_t top, int32_t w, int32_t h, int8_t type, std::vector<uint8_t> pixel) {
    KPTLayerRecipe recipe;
    recipe.left = left;
    recipe.top = top;
    recipe.width = w;
    recipe.height = h;
    recipe.color_type = type;
    recipe.pixels = FillPixels(w, h, pixel);
    return recipe;
}

class KPTTest : public test::GLTest {
protected:
    // The program plug-ins are switched on for every test, after the base fixture has set up the
    // GL context.
    void SetUp() override {
        GLTest::SetUp();
        UseProgramPlugIns();
    }
    // Each test gets a fresh folder. EnginePath gives a path inside it in the engine's string
    // form, and Path gives the filesystem form used for existence checks.
    kestrin_test::TempFolder folder;
};

// With no layers, GetLayer returns null and drawing leaves the canvas clear.
TEST_F(KPTTest, NoLayersAndIndicesOutsideTheLayersGiveNull) {
    KPT picture;
    ASSERT_TRUE(picture.LoadNode(MakeKPTTree(4, 4, {}).get(), 0, false));
    EXPECT_EQ(picture.GetLayerCount(), 0);
    EXPECT_EQ(picture.GetLayer(0), nullptr);
    picture.Draw(0, 0, 1, 1);
    EXPECT_EQ(ReadCanvasPixel(0, 0), (Pixel{0, 0, 0, 0}));

    // GetWidth is the picture's 4, not the layer's 2. Indices -1 and 1 fall outside the single
    // layer.
    ASSERT_TRUE(picture.LoadNode(MakeKPTTree(4, 4, {Solid(0, 0, 2, 2, 3, {9, 9, 9})}).get(), 0, false));
    EXPECT_EQ(picture.GetWidth(), 4);
    EXPECT_EQ(int32_t(picture.LayerCount), 1);
    EXPECT_NE(picture.GetLayer(0), nullptr);
    EXPECT_EQ(picture.GetLayer(-1), nullptr);
    EXPECT_EQ(picture.GetLayer(1), nullptr);
}

// Blending starts on when opacity is below 255, when the type has alpha, or for the hLit, lite and
// dark keys, which select modes 4, 4 and 5. Otherwise it stays off with mode-one factors; a
// missing key and the unknown key abcd act like norm. In every case, colour alpha is opacity /
// 255, so 100 gives about 0.392.
TEST_F(KPTTest, BlendFollowsKeyOpacityAndAlphaChannel) {
    struct Case {
        const char* what;
        int8_t type;
        int16_t opacity;
        const char* key;  // empty: no key stored
        bool on;
        int mode;  // 0: the default factors
    };
    const Case cases[] = {
        {"RGB opaque", 3, 255, "norm", false, 1}, {"RGB 254", 3, 254, "norm", true, 1},
        {"RGBA opaque", 4, 255, "norm", true, 1}, {"no key", 3, 255, "", false, 1},
        {"hLit", 3, 255, "hLit", true, 4},        {"lite at 100", 4, 100, "lite", true, 4},
        {"dark", 3, 255, "dark", true, 5},        {"other key", 1, 255, "abcd", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ColorTypeBytes gives the bytes per pixel, so the single pixel value fits each type.
        KPTLayerRecipe recipe = Solid(0, 0, 2, 2, c.type, std::vector<uint8_t>(size_t(ColorTypeBytes[c.type]), 200));
        recipe.opacity = c.opacity;
        recipe.blend = c.key;
        KPT picture;
        ASSERT_TRUE(picture.LoadNode(MakeKPTTree(2, 2, {recipe}).get(), 0, false));
        const KPTLayer* layer = picture.GetLayer(0);
        EXPECT_EQ(layer->blend.enabled, c.on);
        EXPECT_EQ(layer->blend.source, BlendModeTable[c.mode].source);
        EXPECT_EQ(layer->blend.destination, BlendModeTable[c.mode].destination);
        EXPECT_FLOAT_EQ(layer->color.a, float(c.opacity) / 255.0f);
    }
}

// SetAlpha sets every layer's colour alpha. Below 1 it turns mode-one blending on for layers that
// had blending off. Back at 1 it turns blending off only for the opaque layer, leaving the dark
// layer's mode 5 and the RGBA layer's blend as they were.
TEST_F(KPTTest, SetAlphaSwitchesTheBlendOfOpaqueLayersOnlyWithModeOne) {
    KPTLayerRecipe dark = Solid(0, 0, 2, 2, 3, {10, 10, 10});
    dark.blend = "dark";
    KPT picture;
    ASSERT_TRUE(picture.LoadNode(
        MakeKPTTree(2, 2, {Solid(0, 0, 2, 2, 3, {1, 2, 3}), dark, Solid(0, 0, 2, 2, 4, {1, 2, 3, 4})}).get(), 0,
        false));
    KPTLayer* rgb = picture.GetLayer(0);
    KPTLayer* dark_layer = picture.GetLayer(1);
    KPTLayer* rgba = picture.GetLayer(2);
    ASSERT_FALSE(rgb->blend.enabled);

    picture.SetAlpha(0.5f);
    EXPECT_TRUE(rgb->blend.Is(1));
    EXPECT_TRUE(dark_layer->blend.Is(5));
    EXPECT_TRUE(rgba->blend.Is(1));
    EXPECT_FLOAT_EQ(rgb->color.a, 0.5f);

    picture.SetAlpha(1);
    EXPECT_FALSE(rgb->blend.enabled);
    EXPECT_TRUE(dark_layer->blend.Is(5));
    EXPECT_TRUE(rgba->blend.Is(1));  // alpha layers keep their blend

    // Colour components are clamped to 0..1, so 2 gives 1 and -1 gives 0. The last value of 0.25
    // turns the RGB layer's mode-one blending back on.
    picture.SetColor(2, -1, 0.5f, 0.25f);
    EXPECT_FLOAT_EQ(rgb->color.r, 1);
    EXPECT_FLOAT_EQ(rgb->color.g, 0);
    EXPECT_FLOAT_EQ(rgb->color.b, 0.5f);
    EXPECT_TRUE(rgb->blend.Is(1));
}

TEST_F(KPTTest, LayersDrawInIndexOrderWithTheirOpacity) {
    KPTLayerRecipe half = Solid(0, 2, 4, 1, 3, {0, 0, 255});
    half.opacity = 128;
    KPTLayerRecipe hidden = Solid(0, 0, 4, 4, 3, {50, 50, 50});
    hidden.visible = false;
    KPT picture;
    ASSERT_TRUE(picture.LoadNode(
        MakeKPTTree(4, 4, {Solid(0, 0, 4, 4, 3, {255, 0, 0}), Solid(2, 0, 2, 4, 3, {0, 255, 0}), half, hidden}).get(),
        0, false));
    // Draw offsets everything by (10,20) and draws visible layers in index order: red over
    // everything, green on the right half, then the half-opaque blue row y 2 over red. That gives
    // red 255 × (1 − 128/255) ≈ 127 and blue 255 × 128/255 = 128. The hidden grey layer is
    // skipped, and x 14 lies past the 4-pixel width.
    picture.Draw(10, 20, 1, 1);
    EXPECT_EQ(ReadCanvasPixel(10, 20), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(ReadCanvasPixel(13, 21), (Pixel{0, 255, 0, 255}));
    const Pixel blended = ReadCanvasPixel(10, 22);
    EXPECT_NEAR(blended[0], 127, 1);
    EXPECT_NEAR(blended[2], 128, 1);
    EXPECT_EQ(ReadCanvasPixel(14, 20), (Pixel{0, 0, 0, 0}));

    // One layer draws whether visible or not; the quadrilateral form scales it.
    picture.DrawLayer(3, 100, 0, 1, 1);
    EXPECT_EQ(ReadCanvasPixel(101, 1), (Pixel{50, 50, 50, 255}));
    // The corners span 8 x 8 for a 4 x 4 layer, so each layer pixel covers 2 x 2 canvas pixels and
    // (207,7) is still inside.
    const Vertex2f corners[4] = {{200, 0}, {208, 0}, {208, 8}, {200, 8}};
    EXPECT_TRUE(picture.DrawLayerQuad(0, corners));
    EXPECT_EQ(ReadCanvasPixel(207, 7), (Pixel{255, 0, 0, 255}));
    // An index past the last layer still returns true.
    EXPECT_TRUE(picture.DrawLayerQuad(9, corners));
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

// A picture covers its rectangle only with a visible layer over all of it that draws opaquely:
// built into textures, of an opaque layout, at alpha 1 with blending off.
TEST_F(KPTTest, CoversItsRectangleOnlyWithAnOpaqueLayerOverAllOfIt) {
    auto rgb = [](int32_t left, int32_t top, int32_t w, int32_t h) { return Solid(left, top, w, h, 3, {9, 9, 9}); };
    KPTLayerRecipe rgba = Solid(0, 0, 4, 4, 4, {9, 9, 9, 255});
    KPTLayerRecipe grey = Solid(0, 0, 4, 4, 1, {9});
    KPTLayerRecipe lighter = rgb(0, 0, 4, 4);
    lighter.blend = "hLit";
    KPTLayerRecipe faded = rgb(0, 0, 4, 4);
    faded.opacity = 254;
    KPTLayerRecipe hidden = rgb(0, 0, 4, 4);
    hidden.visible = false;
    KPTLayerRecipe unbuilt = rgb(0, 0, 4, 4);
    unbuilt.pixels.pop_back();  // raw pixels of the wrong size: no textures
    struct Case {
        const char* what;
        int32_t width, height;
        std::vector<KPTLayerRecipe> layers;
        std::function<void(KPT&)> change;  // after the load; null: none
        bool covers;
    };
    // Each case loads a tree, applies change, then compares IsOpaque with covers. Any single
    // failing condition makes it false, such as an offset of one pixel, two layers that cover only
    // together, or blending switched on at alpha 1.
    const Case cases[] = {
        {"an RGB layer over all of it", 4, 4, {rgb(0, 0, 4, 4)}, nullptr, true},
        {"a luminance layer", 4, 4, {grey}, nullptr, true},
        {"a layer reaching past every side", 4, 4, {rgb(-1, -1, 6, 6)}, nullptr, true},
        {"the opaque layer over a translucent one", 4, 4, {rgba, rgb(0, 0, 4, 4)}, nullptr, true},
        {"no layer", 4, 4, {}, nullptr, false},
        {"no size", 0, 0, {rgb(0, 0, 4, 4)}, nullptr, false},
        {"an RGBA layer, however opaque its pixels", 4, 4, {rgba}, nullptr, false},
        {"opacity below 255", 4, 4, {faded}, nullptr, false},
        {"alpha below 1 with blending off",
         4,
         4,
         {rgb(0, 0, 4, 4)},
         [](KPT& p) {
             p.GetLayer(0)->color.a = 0.99f;
             p.GetLayer(0)->blend.enabled = false;
         },
         false},
        {"SetAlpha below 1", 4, 4, {rgb(0, 0, 4, 4)}, [](KPT& p) { p.SetAlpha(0.5f); }, false},
        {"SetAlpha back at 1", 4, 4, {rgb(0, 0, 4, 4)}, [](KPT& p) {
             p.SetAlpha(0.5f);
             p.SetAlpha(1);
         }, true},
        {"blending on at alpha 1 (a light key)", 4, 4, {lighter}, nullptr, false},
        {"blending switched on", 4, 4, {rgb(0, 0, 4, 4)}, [](KPT& p) { p.GetLayer(0)->blend.enabled = true; }, false},
        {"offset to the right", 4, 4, {rgb(1, 0, 4, 4)}, nullptr, false},
        {"offset downwards", 4, 4, {rgb(0, 1, 4, 4)}, nullptr, false},
        {"moved after the load", 4, 4, {rgb(0, 0, 4, 4)}, [](KPT& p) { p.GetLayer(0)->SetLeft(-1); }, false},
        {"narrower than the picture", 4, 4, {rgb(0, 0, 3, 4)}, nullptr, false},
        {"lower than the picture", 4, 4, {rgb(0, 0, 4, 3)}, nullptr, false},
        {"two layers that cover it only together", 4, 4, {rgb(0, 0, 2, 4), rgb(2, 0, 2, 4)}, nullptr, false},
        {"a hidden layer", 4, 4, {hidden}, nullptr, false},
        {"hidden after the load", 4, 4, {rgb(0, 0, 4, 4)}, [](KPT& p) { p.GetLayer(0)->visible = false; }, false},
        {"a layer without textures", 4, 4, {unbuilt}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KPT picture;
        LogRecorder log;  // the layer without textures says so
        // A 0 x 0 picture may be refused, so only sized pictures are required to load.
        const bool loaded = picture.LoadNode(MakeKPTTree(c.width, c.height, c.layers).get(), 0, false);
        if (c.width > 0) {
            ASSERT_TRUE(loaded);
        }
        if (c.change) c.change(picture);
        EXPECT_EQ(picture.IsOpaque(), c.covers);
    }
}

// A stored GL_BGRA recommendation becomes GL_RGBA internally. Layer 1's bytes 1, 2, 3 come back on
// the canvas as 3, 2, 1, so that type keeps its bytes in reversed order.
TEST_F(KPTTest, StoredBGRAInternalFormatStoresAsRGBA) {
    auto tree = MakeKPTTree(2, 2, {Solid(0, 0, 2, 2, 7, {1, 2, 3, 255}), Solid(0, 0, 2, 2, 6, {1, 2, 3})});
    // Stores the recommended format on the first layer's node only; the second layer keeps the
    // format its type gives.
    tree->FindChild(String(u"第0层"))->SetInt32(u"推荐格式", GL_BGRA);
    KPT picture;
    ASSERT_TRUE(picture.LoadNode(tree.get(), 0, false));
    EXPECT_EQ(picture.GetLayer(0)->internal_format, GLenum(GL_RGBA));
    EXPECT_EQ(picture.GetLayer(1)->internal_format, GLenum(GL_RGB));
    picture.DrawLayer(1, 0, 0, 1, 1);
    EXPECT_EQ(ReadCanvasPixel(1, 1), (Pixel{3, 2, 1, 255}));
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

TEST_F(KPTTest, SaveThenLoadKeepsEveryChannelCountRawAndPacked) {
    // The empty method writes raw pixels and KTN writes packed ones. Each channel count from 1 to
    // 4 must come back byte for byte.
    for (const char16_t* method : {u"", u"KTN"}) {
        for (int32_t channels = 1; channels <= 4; ++channels) {
            SCOPED_TRACE(channels);
            std::vector<uint8_t> pixels(size_t(5 * 3 * channels));
            // The bytes i × 7 + 1 wrap at 256, so neighbouring bytes differ and any shift or swap
            // would show.
            for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 + 1);
            const std::u16string path = folder.EnginePath("shot.kpt");
            ASSERT_TRUE(SaveKPT(path.c_str(), 5, 3, channels, pixels.data(), String(method), 1.0f));
            TDFNode root(path.c_str());
            std::vector<uint8_t> read(pixels.size());
            // GetCompressedImage returns the byte count, 5 × 3 × channels.
            ASSERT_EQ(root.FindChild(String(u"第0层"))->GetCompressedImage(u"象素数据", read.data(), 5, 3, channels),
                      int32_t(read.size()));
            EXPECT_EQ(read, pixels);

            KPT picture;
            ASSERT_TRUE(picture.Load(path.c_str(), 0, true));
            // Load keeps the file path as the picture's name.
            EXPECT_EQ(picture.name.GetLength(), int(path.size()));
            ASSERT_EQ(picture.GetLayerCount(), 1);
            const KPTLayer* layer = picture.GetLayer(0);
            EXPECT_EQ(std::u16string(layer->name.GetText()), u"屏幕截图");
            EXPECT_EQ(layer->left, 0);
            EXPECT_EQ(layer->width, 5);
            EXPECT_EQ(layer->height, 3);
            EXPECT_EQ(layer->color_type, channels);
            EXPECT_EQ(layer->opacity, 255);
            EXPECT_TRUE(layer->visible);
            EXPECT_EQ(std::string(layer->blend_key, 4), "norm");
            // Only the two- and four-channel types carry alpha, so only they blend at opacity 255.
            EXPECT_EQ(layer->blend.enabled, channels == 2 || channels == 4);
            EXPECT_EQ(static_cast<const KPTLayerPOT*>(layer)->GetBarCount(), 1);
        }
    }
}

TEST_F(KPTTest, SaveRefusesBadArgumentsAndUnwritableFolders) {
    const uint8_t pixels[16] = {1};
    const std::u16string path = folder.EnginePath("five.kpt");
    // Five channels, zero width, null pixels and an empty path are each refused, and no file is
    // created.
    EXPECT_FALSE(SaveKPT(path.c_str(), 2, 2, 5, pixels, String(), 1.0f));
    EXPECT_FALSE(SaveKPT(path.c_str(), 0, 2, 3, pixels, String(), 1.0f));
    EXPECT_FALSE(SaveKPT(path.c_str(), 2, 2, 3, nullptr, String(), 1.0f));
    EXPECT_FALSE(SaveKPT(u"", 2, 2, 3, pixels, String(), 1.0f));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "five.kpt"));

    const std::u16string missing = folder.EnginePath("no/such/folder/x.kpt");
    LogRecorder log;
    // A path inside a folder that does not exist fails without creating any of the folders.
    EXPECT_FALSE(SaveKPT(missing.c_str(), 2, 2, 3, pixels, String(), 1.0f));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "no"));
    EXPECT_FALSE(SaveScreenKPT(missing.c_str(), 4, 3, 0, 0, 8, 6, String(u"KTN"), 1.0f));
    EXPECT_FALSE(SaveScreenKPT(path.c_str(), 4, 3, 0, 0, 0, 6, String(), 1.0f));  // nothing to read
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "five.kpt"));
}

TEST_F(KPTTest, SaveScreenWritesTheCanvasScaledTopRowFirst) {
    // The whole canvas is cleared blue first, then the scissored 8 x 3 band is cleared red.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SetScissor(0, 0, 8, 3);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    const std::u16string path = folder.EnginePath("thumb.kpt");
    // An 8 x 6 region is scaled to 4 x 3, so each stored pixel covers 2 x 2 canvas pixels. The red
    // band becomes stored row 0, and with 12-byte rows, stored row 2 starts at offset 24.
    ASSERT_TRUE(SaveScreenKPT(path.c_str(), 4, 3, 0, 0, 8, 6, String(u"KTN"), 1.0f));
    TDFNode root(path.c_str());
    std::vector<uint8_t> rgb(4 * 3 * 3);
    ASSERT_EQ(root.FindChild(String(u"第0层"))->GetCompressedImage(u"象素数据", rgb.data(), 4, 3, 3), 36);
    EXPECT_EQ(rgb[0], 255);  // top row red
    EXPECT_EQ(rgb[2], 0);
    EXPECT_EQ(rgb[2 * 12 + 0], 0);  // bottom row blue
    EXPECT_EQ(rgb[2 * 12 + 2], 255);
}

// Damage to the picture's frame fails the load and leaves no layers: a bad count, a missing
// height, or sizes over the limit. Damage to one layer's contents still loads, giving a layer with
// no bars. Every case logs at least once and draws nothing.
TEST_F(KPTTest, DamagedTreesFailOrGiveEmptyLayersWithALogLine) {
    const KPTLayerRecipe good = Solid(0, 0, 2, 2, 3, {1, 2, 3});
    struct Case {
        const char* what;
        std::function<void(TDFNode&)> damage;
        bool loads;
    };
    const Case cases[] = {
        {"negative count", [](TDFNode& r) { r.SetInt32(u"层次", -1); }, false},
        {"count above the children", [](TDFNode& r) { r.SetInt32(u"层次", 1000000); }, false},
        {"missing height", [](TDFNode& r) { r.FindChild(String(u"高"))->SetName(String(u"x")); }, false},
        {"missing layer node", [](TDFNode& r) { r.FindChild(String(u"第0层"))->SetName(String(u"第9层")); }, true},
        {"raw too short", [](TDFNode& r) { r.FindChild(String(u"第0层"))->SetData(u"象素数据", "ab", 2); }, true},
        {"no pixels",
         [](TDFNode& r) { r.FindChild(String(u"第0层"))->FindChild(String(u"象素数据"))->SetName(String(u"x")); }, true},
        {"colour type 9", [](TDFNode& r) { r.FindChild(String(u"第0层"))->SetInt8(u"色彩", 9); }, true},
        {"huge layer",
         [](TDFNode& r) {
             r.FindChild(String(u"第0层"))->SetInt32(u"宽", 65536);
             r.FindChild(String(u"第0层"))->SetInt32(u"高", 65536);
         },
         false},
        {"8192 x 16384 of packed bytes",
         [](TDFNode& r) {
             // Seven hundred bytes claim 8192 x 16384 RGB, which is 8192 × 16384 × 3 = 402,653,184
             // bytes once unpacked.
             TDFNode* layer = r.FindChild(String(u"第0层"));
             layer->SetInt32(u"宽", 8192);
             layer->SetInt32(u"高", 16384);
             const std::vector<uint8_t> packed(700, 0x5A);
             layer->SetData(u"象素数据", packed.data(), int32_t(packed.size()));
             layer->SetString(u"压缩算法", String(u"Bzip2"));
         },
         false},
        {"layers larger together than a picture may be",
         [](TDFNode& r) {
             r.SetInt32(u"层次", 3);
             for (const char16_t* name : {u"第0层", u"第1层", u"第2层"}) {
                 // Layer 0 already exists, so only layers 1 and 2 are added. Each is 4096 × 1024 ×
                 // 4 bytes, 16 MiB.
                 TDFNode* layer = r.FindChild(String(name)) ? r.FindChild(String(name)) : r.AddChild(String(name));
                 layer->SetInt32(u"宽", 4096);
                 layer->SetInt32(u"高", 1024);
                 layer->SetInt8(u"色彩", 4);
                 layer->SetString(u"压缩算法", String(u"Bzip2"));
                 layer->SetData(u"象素数据", "packed", 6);
             }
         },
         false},
        {"zero width", [](TDFNode& r) { r.FindChild(String(u"第0层"))->SetInt32(u"宽", 0); }, true},
        {"unknown method",
         [](TDFNode& r) { r.FindChild(String(u"第0层"))->SetString(u"压缩算法", String(u"../../lib/evil")); }, true},
        {"packed too short",
         [](TDFNode& r) {
             // Pixels packed for 1 x 1 RGBA are stored under a 2 x 2 RGB layer, so unpacking falls
             // short.
             TDFNode* layer = r.FindChild(String(u"第0层"));
             const uint8_t small[4] = {1, 2, 3, 4};
             layer->SetCompressedImage(u"象素数据", small, 1, 1, 4, String(u"KTN"), 0);
             layer->SetString(u"压缩算法", String(u"KTN"));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto tree = MakeKPTTree(2, 2, {good});
        c.damage(*tree);
        LogRecorder log;
        KPT picture;
        // LoadNode's result must match the case, and the log must hold at least one line.
        EXPECT_EQ(picture.LoadNode(tree.get(), 0, false), c.loads);
        EXPECT_GE(log.Count(), 1u);
        if (c.loads) {
            ASSERT_EQ(picture.GetLayerCount(), 1);
            EXPECT_EQ(static_cast<const KPTLayerPOT*>(picture.GetLayer(0))->GetBarCount(), 0);
        } else {
            EXPECT_EQ(picture.GetLayerCount(), 0);
        }
        picture.Draw(0, 0, 1, 1);
        EXPECT_EQ(ReadCanvasPixel(0, 0), (Pixel{0, 0, 0, 0}));
    }
}

TEST_F(KPTTest, MissingLayerKeysTakeTheirDefaults) {
    // A layer node with no keys gives width 0, no colour type, opacity 255, visible, and alpha 1.
    TDFNode root;
    root.SetInt32(u"宽", 2);
    root.SetInt32(u"高", 2);
    root.SetInt32(u"层次", 1);
    root.AddChild(String(u"第0层"));
    KPT picture;
    ASSERT_TRUE(picture.LoadNode(&root, 0, false));
    const KPTLayer* layer = picture.GetLayer(0);
    EXPECT_EQ(layer->width, 0);
    EXPECT_EQ(layer->color_type, ColorTypeNone);
    EXPECT_EQ(layer->opacity, 255);
    EXPECT_TRUE(layer->visible);
    EXPECT_FLOAT_EQ(layer->color.a, 1);
}

TEST_F(KPTTest, MutatedThumbnailsNeverCrashTheReader) {
    std::vector<uint8_t> pixels(32 * 24 * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 13);
    const std::u16string path = folder.EnginePath("thumb.kpt");
    ASSERT_TRUE(SaveKPT(path.c_str(), 32, 24, 3, pixels.data(), String(u"KTN"), 1.0f));
    TDFNode root(path.c_str());
    const std::vector<uint8_t> bytes = test::TreeToBytes(root);
    // A fixed seed makes the 300 rounds the same on every run.
    std::mt19937 random(20240518);
    LogRecorder log;
    int refused = 0, built = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::vector<uint8_t> mutated = bytes;
        const int flips = 1 + int(random() % 8);
        // Replaces between 1 and 8 randomly chosen bytes with random values.
        for (int k = 0; k < flips; ++k) mutated[random() % mutated.size()] = uint8_t(random());
        MemStream stream;
        stream.Write(mutated.data(), int32_t(mutated.size()));
        stream.SetPosition(0);
        TDFNode tree;
        // Mutations that break the tree format are skipped, so only parsed trees reach the picture
        // reader.
        if (!tree.LoadFromStream(&stream)) continue;
        KPT picture;
        const bool loaded = picture.LoadNode(&tree, 0, false);
        // Drawing runs even after a refused load, which must draw nothing.
        picture.Draw(0, 0, 1, 1);
        if (!loaded) {
            ++refused;
            EXPECT_EQ(picture.GetLayerCount(), 0);
            continue;
        }
        // A layer that was built stays within the picture limit, and without alpha its bars cover
        // exactly its own rectangle.
        for (int32_t i = 0; i < picture.GetLayerCount(); ++i) {
            const auto* layer = static_cast<const KPTLayerPOT*>(picture.GetLayer(i));
            if (layer->GetBarCount() == 0) continue;
            ++built;
            // The byte limit is checked for every built layer. The bars must cover exactly width ×
            // height only for types without alpha.
            EXPECT_LE(int64_t(layer->width) * layer->height * ColorTypeBytes[layer->color_type], kMaxPictureBytes);
            if (ColorTypeHasAlpha[layer->color_type]) continue;
            int64_t covered = 0;
            for (int32_t b = 0; b < layer->GetBarCount(); ++b) covered += int64_t(layer->GetBar(b)->width) * layer->GetBar(b)->height;
            EXPECT_EQ(covered, int64_t(layer->width) * layer->height);
        }
    }
    // The rounds went both ways.
    EXPECT_GT(refused, 0);
    EXPECT_GT(built, 0);
}

}  // namespace
}  // namespace qel

// Runs picpack on PNG files made in the test and reads what it writes back through the engine's
// TEX reader and TDF trees.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <fstream>
#include <iterator>

#include "engine/core/Compress.h"
#include "engine/core/SystemPaths.h"
#include "engine/core/TDFNode.h"
#include "engine/graphics/TEXPicture.h"
#include "engine/platform/HostPath.h"
#include "support/TempFolder.h"
#include "support/ToolRunner.h"
#include "tools/genlib/PngFile.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A smooth RGBA picture (so that it packs well) with alpha from 0 to 255; grey when asked.
gen::Image MakePicture(int width, int height, bool grey) {
    // A channel ramps from 0 to 255 across x, and another down y; blue is (x + y) * 4 wrapped to a
    // byte, and alpha falls from 255 at the top to 0 at the bottom. Width and height must be at
    // least 2, or the divisions are by zero.
    gen::Image image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t r = static_cast<uint8_t>(x * 255 / (width - 1));
            uint8_t g = grey ? r : static_cast<uint8_t>(y * 255 / (height - 1));
            uint8_t b = grey ? r : static_cast<uint8_t>((x + y) * 4);
            uint8_t a = static_cast<uint8_t>(255 - y * 255 / (height - 1));
            image.pixels.insert(image.pixels.end(), {r, g, b, a});
        }
    }
    return image;
}

// The RGBA pixels in an engine layout, byte by byte from the PNG's channels.
Bytes Expected(const gen::Image& image, int type) {
    // Indexed by the colour type's value. Each list gives the PNG channels written per pixel, e.g.
    // type 7 turns {10, 20, 30, 40} into 30, 20, 10, 40. Grey types take channel 0, which is exact
    // only for grey pictures.
    static const std::vector<int> kOrder[8] = {{}, {0}, {0, 3}, {0, 1, 2}, {0, 1, 2, 3}, {3}, {2, 1, 0}, {2, 1, 0, 3}};
    Bytes out;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        for (int channel : kOrder[type]) out.push_back(image.pixels[i + static_cast<size_t>(channel)]);
    }
    return out;
}

class PicpackTest : public ::testing::Test {
protected:
    // Packed pictures read back through the program's own compression plug-ins.
    static void SetUpTestSuite() {
        // Set once for the suite so that TDF reads in these tests can unpack Zip data.
        qel::SetSystemString(qel::PlugInsFolder, qel::platform::ToEnginePath(KESTRIN_PLUGIN_DIR).c_str());
    }
    // Drops the compression interfaces loaded through that folder once the suite ends.
    static void TearDownTestSuite() { qel::ClearCompressInterfaces(); }

    void WritePng(const std::string& name, const gen::Image& image) {
        std::string error;
        // Inside this void helper a failing ASSERT returns from the helper only, and the calling
        // test carries on.
        ASSERT_TRUE(gen::WritePng((temp.Path() / name).string(), image, error)) << error;
    }
    kestrin_test::ProgramEnd Pack(const std::string& description, const std::string& output) {
        // Each call overwrites picture.txt, so every run reads only its own description.
        temp.WriteFile("picture.txt", description);
        return tool.Run("picpack", tool.Quoted("picture.txt") + " " + tool.Quoted(output));
    }

    kestrin_test::TempFolder temp;
    kestrin_test::ToolRunner tool{temp};
};

struct TypeCase {
    const char* name;
    qel::ColorType type;
};

TEST_F(PicpackTest, TexReadsBackPixelForPixelInEveryTypeStoredAndPacked) {
    const TypeCase cases[] = {{"lum", qel::ColorTypeLum},     {"luma", qel::ColorTypeLumAlpha}, {"rgb", qel::ColorTypeRGB},
                              {"rgba", qel::ColorTypeRGBA},   {"alpha", qel::ColorTypeAlpha},   {"bgr", qel::ColorTypeBGR},
                              {"bgra", qel::ColorTypeBGRA}};
    for (const TypeCase& c : cases) {
        // Grey pictures keep the Lum types lossless: dropping G and B loses nothing when R = G =
        // B.
        bool grey = c.type == qel::ColorTypeLum || c.type == qel::ColorTypeLumAlpha;
        gen::Image image = MakePicture(37, 21, grey);
        WritePng("in.png", image);
        for (const char* method : {"", "Zip"}) {
            SCOPED_TRACE(std::string(c.name) + " " + method);
            std::string description = "file in.png\ntype " + std::string(c.name) + "\n";
            // The empty method writes no compress line, so the picture is stored unpacked.
            if (*method != 0) description += "compress " + std::string(method) + "\n";
            ASSERT_EQ(Pack(description, "out.TEX"), 0);
            qel::TDFNode tree(temp.EnginePath("out.TEX").c_str());
            qel::String stored;
            tree.GetString(u"压缩算法", stored);
            // A stored method name of "Zip" has length 3; an unpacked picture has none.
            EXPECT_EQ(stored.GetLength(), *method != 0 ? 3 : 0);
            uint32_t format = 0;
            int32_t width = 0, height = 0;
            qel::ColorType type = qel::ColorTypeNone;
            auto pixels = qel::ReadPicture(temp.EnginePath("out.TEX").c_str(), format, width, height, type);
            ASSERT_NE(pixels, nullptr);
            EXPECT_EQ(width, 37);
            EXPECT_EQ(height, 21);
            ASSERT_EQ(type, c.type);
            Bytes expected = Expected(image, c.type);
            // Only the first expected.size() bytes of the returned buffer are compared, e.g. 37 *
            // 21 * 3 = 2331 for RGB.
            EXPECT_EQ(Bytes(pixels.get(), pixels.get() + expected.size()), expected);
        }
    }
}

TEST_F(PicpackTest, TexKeepsTheColourKeyAndTheRecommendedFormat) {
    gen::Image image;
    image.width = 2;
    image.height = 1;
    image.pixels = {255, 0, 255, 255, 1, 2, 3, 255};
    WritePng("in.png", image);
    // Asks for RGB with a colour key. The picture comes back as RGBA in which the keyed pixel's
    // alpha is 0 and the other keeps 255, and the format number comes back equal to GL_RGBA8.
    ASSERT_EQ(Pack("file in.png\ntype rgb\nkey 255 0 255\nformat 0x8058\n", "Keyed.tex"), 0);
    uint32_t format = 0;
    int32_t width = 0, height = 0;
    qel::ColorType type = qel::ColorTypeNone;
    auto pixels = qel::ReadPicture(temp.EnginePath("Keyed.tex").c_str(), format, width, height, type);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(type, qel::ColorTypeRGBA);
    EXPECT_EQ(format, static_cast<uint32_t>(GL_RGBA8));
    EXPECT_EQ(Bytes(pixels.get(), pixels.get() + 8), (Bytes{255, 0, 255, 0, 1, 2, 3, 255}));
}

TEST_F(PicpackTest, KptHoldsEveryLayerWithItsSettingsAndPixels) {
    gen::Image base = MakePicture(40, 30, false), mouth = MakePicture(8, 6, true), glow = MakePicture(10, 10, false);
    WritePng("base.png", base);
    WritePng("mouth.png", mouth);
    WritePng("glow.png", glow);
    // Base, with no type line, is written as type 4, the mouth as type 2 (luma), and the glow as
    // type 3 (rgb). Only the glow asks for a format.
    ASSERT_EQ(Pack("layer base\nfile base.png\n"
                   "layer mouth open\nfile mouth.png\nposition 5 7\nopacity 128\nvisible no\ntype luma\ncompress Zip\n"
                   "layer glow\nfile glow.png\nposition -2 25\nblend hLit\ntype rgb\nformat 0x8051\n",
                   "face.KPT"),
              0);
    qel::TDFNode tree(temp.EnginePath("face.KPT").c_str());
    int32_t width = 0, height = 0, count = 0;
    EXPECT_TRUE(tree.GetInt32(u"宽", width));
    EXPECT_TRUE(tree.GetInt32(u"高", height));
    EXPECT_TRUE(tree.GetInt32(u"层次", count));
    // Without a size the picture holds every layer at its place.
    EXPECT_EQ(width, 40);
    // Size is the furthest right and bottom edge over all layers: the glow reaches 25 + 10 = 35
    // down but only -2 + 10 = 8 across, so width stays the base's 40. The glow's negative left
    // does not widen it.
    EXPECT_EQ(height, 35);
    ASSERT_EQ(count, 3);

    struct LayerCase {
        const char16_t* node;
        const char16_t* name;
        const gen::Image* image;
        int32_t left, top;
        int type;
        int16_t opacity;
        bool visible;
        const char* blend;
    } layers[] = {{u"第0层", u"base", &base, 0, 0, 4, 255, true, "norm"},
                  {u"第1层", u"mouth open", &mouth, 5, 7, 2, 128, false, "norm"},
                  {u"第2层", u"glow", &glow, -2, 25, 3, 255, true, "hLit"}};
    for (const LayerCase& c : layers) {
        SCOPED_TRACE(c.type);
        qel::TDFNode* layer = tree.FindChild(c.node);
        ASSERT_NE(layer, nullptr);
        qel::String name;
        int32_t left = 0, top = 0, w = 0, h = 0;
        int8_t type = 0;
        int16_t opacity = 0;
        // Starts opposite to the expected value, so a read that leaves the variable unchanged
        // fails the comparison.
        bool visible = !c.visible;
        // The blend is exactly four bytes with no terminator, compared as a 4-byte string.
        char blend[4] = {};
        EXPECT_TRUE(layer->GetString(u"名称", name));
        EXPECT_EQ(std::u16string(name.GetText(), static_cast<size_t>(name.GetLength())), c.name);
        EXPECT_TRUE(layer->GetInt32(u"左", left) && layer->GetInt32(u"上", top));
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(top, c.top);
        EXPECT_TRUE(layer->GetInt32(u"宽", w) && layer->GetInt32(u"高", h));
        EXPECT_EQ(w, c.image->width);
        EXPECT_EQ(h, c.image->height);
        EXPECT_TRUE(layer->GetInt8(u"色彩", type));
        EXPECT_EQ(type, c.type);
        EXPECT_TRUE(layer->GetInt16(u"透明度", opacity));
        EXPECT_EQ(opacity, c.opacity);
        EXPECT_TRUE(layer->GetBool(u"显示", visible));
        EXPECT_EQ(visible, c.visible);
        EXPECT_TRUE(layer->GetData(u"混合方式", blend, 4));
        EXPECT_EQ(std::string(blend, 4), c.blend);
        Bytes expected = Expected(*c.image, c.type);
        Bytes pixels(expected.size());
        // The last argument is bytes per pixel, e.g. mouth: 8 * 6 * 2 = 96 bytes / 48 pixels = 2.
        // The call returns the number of bytes it unpacked.
        EXPECT_EQ(layer->GetCompressedImage(u"象素数据", pixels.data(), w, h, static_cast<int>(expected.size()) / (w * h)),
                  static_cast<int32_t>(expected.size()));
        EXPECT_EQ(pixels, expected);
    }
    int32_t format = 0;
    EXPECT_TRUE(tree.FindChild(u"第2层")->GetInt32(u"推荐格式", format));
    EXPECT_EQ(format, GL_RGB8);
    // The base asked for no format, so it has no format node at all.
    EXPECT_EQ(tree.FindChild(u"第0层")->FindChild(u"推荐格式"), nullptr);
}

// A picture whose alpha is only 0 or 255, so that the engine's blending draws it exactly.
gen::Image MakeCutOut(int width, int height, bool grey) {
    gen::Image image = MakePicture(width, height, grey);
    // Pixels whose index is a multiple of 3 become fully transparent and the rest opaque.
    for (size_t i = 0; i < image.pixels.size(); i += 4) image.pixels[i + 3] = (i / 4) % 3 == 0 ? 0 : 255;
    return image;
}

// What picdump draws of a pixel over transparent black: layouts without colour show white, those
// without alpha are opaque, and blending scales colour and alpha by alpha (0 or 1 here).
Bytes Drawn(const uint8_t* p, qel::ColorType type) {
    // p is the source PNG's RGBA pixel, so BGR layouts must come out in the PNG's own order. Types
    // without alpha ignore p[3] and draw every pixel opaque.
    bool has_colour = type != qel::ColorTypeAlpha;
    bool has_alpha = type == qel::ColorTypeLumAlpha || type == qel::ColorTypeRGBA || type == qel::ColorTypeAlpha ||
                     type == qel::ColorTypeBGRA;
    bool grey = type == qel::ColorTypeLum || type == qel::ColorTypeLumAlpha;
    uint8_t a = has_alpha ? p[3] : 255;
    if (a == 0) return {0, 0, 0, 0};
    if (!has_colour) return {255, 255, 255, 255};
    return grey ? Bytes{p[0], p[0], p[0], 255} : Bytes{p[0], p[1], p[2], 255};
}

TEST_F(PicpackTest, PicdumpDrawsWhatPicpackWroteInEveryTypeStoredAndPacked) {
    const TypeCase cases[] = {{"lum", qel::ColorTypeLum},     {"luma", qel::ColorTypeLumAlpha}, {"rgb", qel::ColorTypeRGB},
                              {"rgba", qel::ColorTypeRGBA},   {"alpha", qel::ColorTypeAlpha},   {"bgr", qel::ColorTypeBGR},
                              {"bgra", qel::ColorTypeBGRA}};
    // One cut-out picture per type, 19 x 13, written as in0.png to in6.png.
    const int w = 19, h = 13, n = 7;
    gen::Image images[n];
    for (int i = 0; i < n; ++i) {
        images[i] = MakeCutOut(w, h, cases[i].type == qel::ColorTypeLum || cases[i].type == qel::ColorTypeLumAlpha);
        WritePng("in" + std::to_string(i) + ".png", images[i]);
    }
    // One picture with a layer of every type side by side, and two single pictures; each stored
    // and packed. (Every draw opens a window, so the pictures are few.)
    struct Drawing {
        std::string picture;
        std::string method;
        std::vector<int> types;
    } drawings[] = {{"all.KPT", "", {0, 1, 2, 3, 4, 5, 6}}, {"all.KPT", "Zip", {0, 1, 2, 3, 4, 5, 6}},
                    {"one.TEX", "", {3}},                   {"one.TEX", "Zip", {0}}};
    for (const Drawing& d : drawings) {
        SCOPED_TRACE(d.picture + " " + d.method);
        std::string description;
        for (size_t k = 0; k < d.types.size(); ++k) {
            int i = d.types[k];
            // Only the KPT uses layer and position lines, placing layer k at x = k * 19. A TEX
            // description holds a single file.
            if (d.picture == "all.KPT") description += "layer " + std::string(cases[i].name) + "\nposition " + std::to_string(k * w) + " 0\n";
            description += "file in" + std::to_string(i) + ".png\ntype " + cases[i].name + "\n";
            if (!d.method.empty()) description += "compress " + d.method + "\n";
        }
        ASSERT_EQ(Pack(description, d.picture), 0);
        ASSERT_EQ(tool.Run("picdump", tool.Quoted(d.picture) + " " + tool.Quoted("drawn.png")), 0);
        gen::Image drawn;
        std::string error;
        ASSERT_TRUE(gen::ReadPng((temp.Path() / "drawn.png").string(), drawn, error)) << error;
        // The KPT drawing is 7 * 19 = 133 wide; a TEX drawing is 19 wide.
        ASSERT_EQ(drawn.width, w * static_cast<int>(d.types.size()));
        ASSERT_EQ(drawn.height, h);
        for (size_t k = 0; k < d.types.size(); ++k) {
            const TypeCase& c = cases[d.types[k]];
            int wrong = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // Pixel x of layer k in row y lies at ((y * 133 + k * 19 + x) * 4) in the KPT
                    // drawing.
                    const uint8_t* p = &drawn.pixels[(static_cast<size_t>(y) * drawn.width + k * w + x) * 4];
                    wrong += Bytes(p, p + 4) != Drawn(&images[d.types[k]].pixels[(static_cast<size_t>(y) * w + x) * 4], c.type);
                }
            }
            EXPECT_EQ(wrong, 0) << c.name;
        }
    }
}

TEST_F(PicpackTest, PicdumpShowsTheLayersOfAComposedPicture) {
    gen::Image base, mouth, shut;
    base.width = 8, base.height = 6, base.pixels.assign(8 * 6 * 4, 0);
    // Base is opaque red, stored as RGB. The mouth covers x 2 to 4, y 3 to 4, and the hidden shut
    // layer covers x 4 to 6, y 1 to 2.
    for (size_t i = 0; i < base.pixels.size(); i += 4) base.pixels[i] = base.pixels[i + 3] = 255;  // red
    mouth.width = shut.width = 3, mouth.height = shut.height = 2;
    mouth.pixels.assign(3 * 2 * 4, 255);  // white
    shut.pixels.assign(3 * 2 * 4, 0);
    for (size_t i = 0; i < shut.pixels.size(); i += 4) shut.pixels[i + 2] = shut.pixels[i + 3] = 255;  // blue
    WritePng("base.png", base);
    WritePng("mouth.png", mouth);
    WritePng("shut.png", shut);
    ASSERT_EQ(Pack("layer face\nfile base.png\ntype rgb\n"
                   "layer mouth 1\nfile mouth.png\nposition 2 3\ncompress Zip\n"
                   "layer mouth 2\nfile shut.png\nposition 4 1\nvisible no\nopacity 128\nblend dark\n",
                   "face.KPT"),
              0);
    ASSERT_EQ(tool.Run("picdump", "--info " + tool.Quoted("face.KPT"), "info.txt"), 0);
    std::ifstream in(temp.Path() / "info.txt");
    std::string info((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The mouth layers, with no type line, list type 4; the face lists 3, as its description asks.
    EXPECT_EQ(info, "8 6\n"
                    "0\tface\t0\t0\t8\t6\t3\t255\t1\tnorm\n"
                    "1\tmouth 1\t2\t3\t3\t2\t4\t255\t1\tnorm\n"
                    "2\tmouth 2\t4\t1\t3\t2\t4\t128\t0\tdark\n");
    ASSERT_EQ(tool.Run("picdump", tool.Quoted("face.KPT") + " " + tool.Quoted("face.png")), 0);
    gen::Image drawn;
    std::string error;
    ASSERT_TRUE(gen::ReadPng((temp.Path() / "face.png").string(), drawn, error)) << error;
    auto at = [&drawn](int x, int y) {
        const uint8_t* p = &drawn.pixels[(static_cast<size_t>(y) * drawn.width + x) * 4];
        return Bytes(p, p + 4);
    };
    EXPECT_EQ(at(0, 0), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(at(3, 4), (Bytes{255, 255, 255, 255}));  // the visible mouth over the face
    // (5, 1) lies inside the hidden blue layer's area, yet stays red.
    EXPECT_EQ(at(5, 1), (Bytes{255, 0, 0, 255}));      // the hidden one is not drawn
}

TEST_F(PicpackTest, BadDescriptionsFailWithTheLineAndWriteNothing) {
    WritePng("in.png", MakePicture(4, 4, false));
    struct FailCase {
        const char* description;
        const char* output;
        const char* message;
    } cases[] = {
        {"file missing.png\n", "out.TEX", "cannot find missing.png"},
        {"file in.png\ncompress Nope\n", "out.TEX", "picture.txt:2: compress: unknown compression method"},
        {"file in.png\ntype cmyk\n", "out.TEX", "picture.txt:2: type:"},
        {"file in.png\nopacity 3\n", "out.TEX", "picture.txt:2: opacity: unknown command"},
        {"file in.png\n", "out.KPT", "picture.txt:1: file: comes before the first layer"},
        {"layer a\nfile in.png\nopacity 256\n", "out.KPT", "picture.txt:3: opacity:"},
        {"layer a\nfile in.png\nblend no\n", "out.KPT", "picture.txt:3: blend:"},
        {"layer a\n", "out.KPT", "no file"},
        {"file in.png\n", "out.png", "must end in .TEX or .KPT"},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.description);
        // Each failing case exits with status 1, reports itself on standard error with the
        // picpack: prefix, and leaves no output file.
        EXPECT_EQ(Pack(c.description, c.output), 1);
        EXPECT_NE(tool.Errors().find(std::string("picpack: ")), std::string::npos);
        EXPECT_NE(tool.Errors().find(c.message), std::string::npos) << tool.Errors();
        EXPECT_FALSE(std::filesystem::exists(temp.Path() / c.output));
    }
    // With no output argument the exit status is 2, the command-line status.
    EXPECT_EQ(tool.Run("picpack", tool.Quoted("picture.txt")), 2);
}

}  // namespace

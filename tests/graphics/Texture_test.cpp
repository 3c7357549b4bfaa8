/*
 * Tests Texture2D, Texture1D and TextureRect against a live GL context, with GLRecorder capturing
 * the GL calls made inside a scope. Helpers build picture trees and query texture and level
 * parameters by binding directly. The fixture saves the OpenGLCaps probe results and restores
 * them, clears the engine's bindings and render state, and fails on any GL error left pending. The
 * cases cover loading from nodes, streams, files and archives, the choice of internal and pixel
 * formats, blending, wrap, filter and anisotropy, mipmaps, sub-images, pixel buffers, drawing
 * paths that read back canvas pixels, and one-dimensional pictures.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/KAR.h"
#include "engine/core/MemStream.h"
#include "engine/core/TDFNode.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/PBO.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture1D.h"
#include "engine/graphics/Texture2D.h"
#include "support/GLContext.h"
#include "support/GLRecorder.h"
#include "support/LogRecorder.h"
#include "support/TempFolder.h"
#include "tools/karpack/KarWriter.h"

namespace qel {
namespace {

using test::Call;
using test::GLCall;
using test::GLRecorder;
using Bytes = std::vector<std::uint8_t>;
using Pixel = std::array<std::uint8_t, 4>;

// A single-image picture tree; pixels stored raw.
std::unique_ptr<TDFNode> MakeTexturePicture(std::int32_t width, std::int32_t height, std::int8_t type, const Bytes& pixels) {
    auto root = std::make_unique<TDFNode>();
    root->SetInt32(u"宽", width);
    root->SetInt32(u"高", height);
    root->SetInt8(u"色彩", type);
    root->SetData(u"象素数据", pixels.data(), std::int32_t(pixels.size()));
    return root;
}

// A one-dimensional picture tree; pixels stored raw.
std::unique_ptr<TDFNode> MakeLine(std::uint32_t length, std::int8_t type, const Bytes& pixels) {
    auto root = std::make_unique<TDFNode>();
    // One-dimensional pictures carry a length child in place of width and height. Its value is
    // unsigned, so lengths of 2^31 and above can be stored.
    root->SetUInt32(u"长度", length);
    root->SetInt8(u"色彩", type);
    root->SetData(u"象素数据", pixels.data(), std::int32_t(pixels.size()));
    return root;
}

Bytes TextureTreeBytes(const TDFNode& root) {
    MemStream stream;
    EXPECT_TRUE(root.SaveToStream(&stream));
    Bytes bytes(std::size_t(stream.GetSize()));
    stream.SetPosition(0);
    stream.Read(bytes.data(), std::int32_t(bytes.size()));
    return bytes;
}

GLint TexParameter(const Texture& texture, GLenum name) {
    GLint value = 0;
    // Binds the texture's own target on the active unit behind the engine's binding cache.
    glBindTexture(texture.GetTarget(), texture.GetGLName());
    glGetTexParameteriv(texture.GetTarget(), name, &value);
    return value;
}

GLint LevelParameter(const Texture& texture, GLint level, GLenum name) {
    GLint value = 0;
    glBindTexture(texture.GetTarget(), texture.GetGLName());
    glGetTexLevelParameteriv(texture.GetTarget(), level, name, &value);
    return value;
}

// Each test may change the probe's results and the bindings; both are put back afterwards, through
// the cache, since the tests bind directly to query.
class TextureTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        // Takes a copy of the whole probe record, because tests overwrite fields such as pbo,
        // max_anisotropy and extension flags.
        saved_caps_ = OpenGLCaps;
    }
    void TearDown() override {
        OpenGLCaps = saved_caps_;
        UnbindAllTextures();
        ResetRenderState();
        // A GL error left pending by a test fails here, so tests that provoke errors on purpose
        // take them themselves.
        EXPECT_EQ(test::TakeGLErrors(), std::vector<GLenum>{});
    }

private:
    OpenGLCapsRecord saved_caps_{};
};

// ---- creation and the loaders -------------------------------------------------------------------

TEST_F(TextureTest, PicturesShowTheirColoursInEveryByteOrderAndOddWidth) {
    // Rows 3 pixels wide are 9 or 12 bytes: any padding assumption skews the second row.
    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    const Pixel white{255, 255, 255, 255}, grey{128, 128, 128, 255}, black{0, 0, 0, 255};
    // The expected pixels are in row-major order: pixel i is read at canvas (i % 3, i / 3), drawn
    // at scale 1 from the origin.
    const std::vector<Pixel> expected = {red, green, blue, white, grey, black};
    struct Case {
        ColorType type;
        Bytes pixels;
        GLint internal;
    };
    // All three layouts hold the same six colours. BGR and BGRA reverse the colour bytes, and all
    // three are stored with an RGB or RGBA internal format.
    const Case cases[] = {
        {ColorTypeRGB, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 128, 128, 128, 0, 0, 0}, GL_RGB},
        {ColorTypeBGR, {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 128, 128, 128, 0, 0, 0}, GL_RGB},
        {ColorTypeBGRA,
         {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255, 128, 128, 128, 255, 0, 0, 0, 255},
         GL_RGBA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        glClear(GL_COLOR_BUFFER_BIT);
        Texture2D texture;
        // The arguments are a format of 0, so the picture decides, and false for no mipmaps.
        ASSERT_TRUE(texture.LoadNode(MakeTexturePicture(3, 2, c.type, c.pixels).get(), 0, false));
        EXPECT_EQ(texture.GetColorType(), c.type);
        EXPECT_EQ(texture.GetWidth(), 3);
        EXPECT_EQ(texture.GetHeight(), 2);
        EXPECT_EQ(LevelParameter(texture, 0, GL_TEXTURE_WIDTH), 3);
        EXPECT_EQ(LevelParameter(texture, 0, GL_TEXTURE_INTERNAL_FORMAT), c.internal);
        texture.UseDraw(0, 0, 1, 1);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(test::ReadCanvasPixel(i % 3, i / 3), expected[i]) << "pixel " << i;
    }
}

// A BGR or BGRA internal format, whether passed in or stored in the picture, is kept as the pixel
// format. The texture itself stores GL_RGB or GL_RGBA.
TEST_F(TextureTest, BGRInternalFormatsFromCallersAndPicturesStoreAsRGB) {
    const Bytes bgr = {0, 0, 255, 0, 255, 0};
    Texture2D direct(bgr.data(), 2, 1, GL_BGR, GL_BGR, false);
    EXPECT_EQ(LevelParameter(direct, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
    EXPECT_EQ(direct.GetPixelFormat(), GLenum(GL_BGR));

    std::unique_ptr<TDFNode> stored = MakeTexturePicture(1, 1, ColorTypeBGRA, {1, 2, 3, 4});
    stored->SetUInt32(u"推荐格式", GL_BGRA);
    Texture2D picture;
    ASSERT_TRUE(picture.LoadNode(stored.get(), 0, false));
    EXPECT_EQ(LevelParameter(picture, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA);
    EXPECT_EQ(picture.GetPixelFormat(), GLenum(GL_BGRA));
}

TEST_F(TextureTest, BlendingFollowsTheColourType) {
    for (int type = ColorTypeLum; type <= ColorTypeBGRA; ++type) {
        SCOPED_TRACE(type);
        const int bytes = ColorTypeBytes[type];
        Texture2D texture;
        // Setting another mode first shows that loading overwrites it with BlendModeTable[1].
        // Blending is enabled only for the colour types that have alpha.
        texture.blend.Set(5);
        ASSERT_TRUE(texture.LoadNode(MakeTexturePicture(1, 1, std::int8_t(type), Bytes(std::size_t(bytes), 7)).get(), 0, false));
        EXPECT_EQ(texture.blend.enabled, ColorTypeHasAlpha[type] != 0);
        EXPECT_EQ(texture.blend.source, BlendModeTable[1].source);
        EXPECT_EQ(texture.blend.destination, BlendModeTable[1].destination);
    }
}

TEST_F(TextureTest, CreationSetsTheDefaultWrapAndFilterOnItsOwnTexture) {
    const Bytes pixels(4 * 4 * 4, 200);
    Texture2D texture(pixels.data(), 4, 4, GL_RGBA, GL_RGBA8, false);
    EXPECT_NE(texture.GetGLName(), 0u);
    EXPECT_EQ(texture.GetPixelFormat(), GLenum(GL_RGBA));
    // A newly created texture gets TextureWrapTable[1] on both axes and linear minification and
    // magnification filters.
    EXPECT_EQ(TexParameter(texture, GL_TEXTURE_WRAP_S), GLint(TextureWrapTable[1]));
    EXPECT_EQ(TexParameter(texture, GL_TEXTURE_WRAP_T), GLint(TextureWrapTable[1]));
    EXPECT_EQ(TexParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(TexParameter(texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);

    // Storage only: the size is there, and the default wrap too.
    Texture2D empty(16, 8, GL_RGB, false);
    EXPECT_EQ(LevelParameter(empty, 0, GL_TEXTURE_WIDTH), 16);
    EXPECT_EQ(LevelParameter(empty, 0, GL_TEXTURE_HEIGHT), 8);
    EXPECT_EQ(empty.GetPixelFormat(), GLenum(GL_RGB));
}

// For a 4x4 picture with mipmaps, GLU uploads levels 0, 1 and 2 (4, 2 and 1 texels wide). The
// texture still reports one level and a linear minification filter.
TEST_F(TextureTest, MipmapsComeFromGLUAndKeepOneLevelAndLinearFilters) {
    const Bytes pixels(4 * 4 * 3, 90);
    Texture2D texture;
    GLRecorder recorder;
    ASSERT_TRUE(texture.Create(pixels.data(), 4, 4, GL_RGB, GL_RGB, true));
    std::vector<int> levels;
    for (const GLCall& call : recorder.Calls("glTexImage2D"))
        if (call.args[0] == GL_TEXTURE_2D) levels.push_back(int(call.args[1]));  // GLU also asks proxies
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(texture.GetMipLevels(), 1);
    EXPECT_EQ(texture.GetMinFilter(), GLenum(GL_LINEAR));
    EXPECT_EQ(TexParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(LevelParameter(texture, 2, GL_TEXTURE_WIDTH), 1);
}

// After a successful 2x2 load, every failing load form must leave the GL name, size, colour type
// and stored level unchanged.
TEST_F(TextureTest, FailedLoadsKeepTheOldTexture) {
    Texture2D texture;
    ASSERT_TRUE(texture.LoadNode(MakeTexturePicture(2, 2, ColorTypeRGB, Bytes(12, 5)).get(), 0, false));
    const GLuint name = texture.GetGLName();
    test::LogRecorder log;

    std::unique_ptr<TDFNode> no_type = MakeTexturePicture(2, 2, ColorTypeRGB, Bytes(12, 5));
    no_type->FindChild(String(u"色彩"))->SetName(String(u"其他"));
    MemStream garbage;
    garbage.Write("not a tree", 10);
    garbage.SetPosition(0);
    EXPECT_FALSE(texture.LoadNode(no_type.get(), 0, false));
    EXPECT_FALSE(texture.LoadNode(nullptr, 0, false));
    EXPECT_FALSE(texture.LoadStream(&garbage, 0, false));
    EXPECT_FALSE(texture.LoadFile(u"/nonexistent/Picture.TEX", 0, false));
    EXPECT_FALSE(texture.LoadFromKAR(nullptr, u"Picture.TEX", 0, false));

    EXPECT_EQ(texture.GetGLName(), name);
    EXPECT_EQ(texture.GetWidth(), 2);
    EXPECT_EQ(texture.GetColorType(), ColorTypeRGB);
    EXPECT_EQ(LevelParameter(texture, 0, GL_TEXTURE_WIDTH), 2);
    EXPECT_FALSE(log.Errors().empty());
}

TEST_F(TextureTest, LoadsFilesAndArchiveEntries) {
    kestrin_test::TempFolder folder;
    std::unique_ptr<TDFNode> picture = MakeTexturePicture(2, 1, ColorTypeLumAlpha, {10, 20, 30, 40});
    folder.WriteBytes("Plain.TEX", TextureTreeBytes(*picture));
    karpack::KarWriter writer;
    ASSERT_TRUE(writer.AddFile(u"UI\\Button.TEX", TextureTreeBytes(*picture)));
    writer.Sort();
    ASSERT_TRUE(writer.WriteFile((folder.Path() / "Skin.KAR").string()));
    std::unique_ptr<KAR> archive = OpenKAR(folder.EnginePath("Skin.KAR").c_str());
    ASSERT_NE(archive, nullptr);

    Texture2D from_file;
    const std::u16string file = folder.EnginePath("Plain.TEX");
    ASSERT_TRUE(from_file.LoadFile(file.c_str(), 0, false));
    // The name field takes the file path for a file, and the entry name for an archive entry.
    EXPECT_EQ(from_file.name, String(file.c_str()));
    EXPECT_EQ(from_file.GetColorType(), ColorTypeLumAlpha);

    Texture2D from_archive(archive.get(), u"UI\\Button.TEX", 0, false);
    EXPECT_NE(from_archive.GetGLName(), 0u);
    EXPECT_EQ(from_archive.name, String(u"UI\\Button.TEX"));
    EXPECT_EQ(from_archive.GetWidth(), 2);
    EXPECT_EQ(LevelParameter(from_archive, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_LUMINANCE_ALPHA);

    Texture2D missing(archive.get(), u"UI\\Missing.TEX", 0, false);
    // A missing entry leaves the GL name at 0, and drawing such a texture does nothing.
    EXPECT_EQ(missing.GetGLName(), 0u);
    missing.UseDraw(0, 0, 1, 1);  // no quad: draws nothing
}

// ---- parameters ---------------------------------------------------------------------------------

TEST_F(TextureTest, WrapActsOnItsOwnTextureWhateverIsBound) {
    const Bytes pixels(4 * 3, 1);
    Texture2D first(pixels.data(), 2, 2, GL_RGB, GL_RGB, false);
    Texture2D second(pixels.data(), 2, 2, GL_RGB, GL_RGB, false);
    // Binding the second texture shows that setters act on their own texture, not on whatever is
    // bound.
    second.Bind();
    first.SetWrapS(TextureWrapTable[3]);
    // Assigning the WrapT property has the same effect as calling SetWrapT.
    first.WrapT = TextureWrapTable[7];
    EXPECT_EQ(TexParameter(first, GL_TEXTURE_WRAP_S), GLint(TextureWrapTable[3]));
    EXPECT_EQ(TexParameter(first, GL_TEXTURE_WRAP_T), GLint(TextureWrapTable[7]));
    EXPECT_EQ(TexParameter(second, GL_TEXTURE_WRAP_S), GLint(TextureWrapTable[1]));
    EXPECT_EQ(TexParameter(second, GL_TEXTURE_WRAP_T), GLint(TextureWrapTable[1]));

    Texture1D line(pixels.data(), 4, GL_RGB, GL_RGB, false);
    first.Bind();
    line.Wrap = TextureWrapTable[3];
    EXPECT_EQ(TexParameter(line, GL_TEXTURE_WRAP_S), GLint(TextureWrapTable[3]));
    // The first texture keeps the WRAP_S it was given earlier, so setting the line's Wrap with the
    // first texture bound changed only the line.
    EXPECT_EQ(TexParameter(first, GL_TEXTURE_WRAP_S), GLint(TextureWrapTable[3]));
}

TEST_F(TextureTest, RectangleTexturesOnlyClamp) {
    TextureRect texture(5, 3, GL_RGB, false);
    ASSERT_NE(texture.GetGLName(), 0u);
    EXPECT_EQ(texture.GetTarget(), GLenum(GL_TEXTURE_RECTANGLE));
    {
        GLRecorder recorder;
        texture.Wrap = TextureWrapTable[3];
        texture.SetWrapS(TextureWrapTable[7]);
        // Entries 3 and 7 make no glTexParameteri call at all on a rectangle texture.
        EXPECT_EQ(recorder.Calls("glTexParameteri"), std::vector<GLCall>{});
    }
    texture.SetWrapT(TextureWrapTable[0]);
    // Entry 0 reaches the driver for T, while S keeps the creation default TextureWrapTable[1].
    EXPECT_EQ(TexParameter(texture, GL_TEXTURE_WRAP_S), GLint(TextureWrapTable[1]));
    EXPECT_EQ(TexParameter(texture, GL_TEXTURE_WRAP_T), GLint(TextureWrapTable[0]));

    // Pixels with mipmaps asked for still go up in one plain upload.
    const Bytes pixels(5 * 3 * 4, 77);
    GLRecorder recorder;
    // With an internal format of 0, BGRA pixels are stored as GL_RGBA, and the mipmap request is
    // ignored for this target.
    ASSERT_TRUE(texture.Create(pixels.data(), 5, 3, GL_BGRA, 0, true));
    EXPECT_EQ(recorder.Calls("glTexImage2D"),
              std::vector<GLCall>{Call("glTexImage2D", GL_TEXTURE_RECTANGLE, 0, GL_RGBA, 5, 3, GL_BGRA, GL_UNSIGNED_BYTE)});
}

TEST_F(TextureTest, AnisotropyIsClampedToTheDriversMaximum) {
    const Bytes pixels(3, 0);
    Texture2D texture(pixels.data(), 1, 1, GL_RGB, GL_RGB, false);
    const GLboolean available = GLEW_EXT_texture_filter_anisotropic;
    __GLEW_EXT_texture_filter_anisotropic = GL_TRUE;
    OpenGLCaps.max_anisotropy = 4;
    GLRecorder recorder;
    const struct {
        std::int32_t asked, stored;
    } cases[] = {{2, 2}, {-1, 4}, {9, 4}, {4, 4}};
    for (const auto& c : cases) {
        texture.Anisotropy = c.asked;
        EXPECT_EQ(texture.GetAnisotropy(), c.stored) << c.asked;
    }
    EXPECT_EQ(recorder.Calls("glTexParameteri").back(),
              Call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 4));
    recorder.Clear();

    Texture2D other(pixels.data(), 1, 1, GL_RGB, GL_RGB, false);
    // Without the extension the setter makes no GL call and reports 1, whatever value was asked
    // for.
    __GLEW_EXT_texture_filter_anisotropic = GL_FALSE;
    recorder.Clear();
    other.SetAnisotropy(3);
    EXPECT_EQ(other.GetAnisotropy(), 1);
    EXPECT_EQ(recorder.Calls(), std::vector<GLCall>{});
    __GLEW_EXT_texture_filter_anisotropic = available;
    test::TakeGLErrors();  // a driver without the extension refused the forced calls
}

TEST_F(TextureTest, SubImagesDefaultToTheFormatOfTheLastUpload) {
    Texture2D texture;
    ASSERT_TRUE(texture.LoadNode(MakeTexturePicture(2, 2, ColorTypeRGB, Bytes(12, 0)).get(), 0, false));
    const Bytes pixels = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
    GLRecorder recorder;
    // Null pixels make no upload. A format of 0 means the format of the last upload, here GL_RGB
    // from the 2x2 RGB picture.
    texture.SubImage(nullptr, 0, 0, 1, 1, 0, GL_UNSIGNED_BYTE);
    texture.SubImage(pixels.data(), 1, 0, 1, 1, 0, GL_UNSIGNED_BYTE);
    // SubImageAll covers the whole 2x2 texture, which is why the final canvas pixel (1, 1) is red.
    texture.SubImageAll(pixels.data(), 0, GL_UNSIGNED_BYTE);
    EXPECT_EQ(recorder.Calls("glTexSubImage2D"),
              (std::vector<GLCall>{Call("glTexSubImage2D", GL_TEXTURE_2D, 0, 1, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE),
                                   Call("glTexSubImage2D", GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGB, GL_UNSIGNED_BYTE)}));
    texture.UseDraw(0, 0, 1, 1);
    EXPECT_EQ(test::ReadCanvasPixel(1, 1), (Pixel{255, 0, 0, 255}));
}

// ---- pixel buffers ------------------------------------------------------------------------------

TEST_F(TextureTest, PixelBuffersFeedCreationAndUpdates) {
    ASSERT_TRUE(OpenGLCaps.pbo) << "the test driver has pixel buffers";
    PBO pbo;
    ASSERT_NE(GLuint(pbo.BufferName), 0u);
    const Bytes green = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    ASSERT_TRUE(pbo.Upload(green.data(), green.size()));

    Texture2D texture;
    ASSERT_TRUE(texture.CreateFromPBO(&pbo, 2, 2, GL_RGBA, GL_RGBA, false));
    // Blending is switched off so that each canvas pixel equals its texel.
    texture.blend.enabled = false;
    texture.UseDraw(0, 0, 1, 1);
    EXPECT_EQ(test::ReadCanvasPixel(1, 1), (Pixel{0, 255, 0, 255}));

    const Bytes blue = {0, 0, 255, 255};
    ASSERT_TRUE(pbo.Upload(blue.data(), blue.size()));
    // Only texel (1, 1) takes the buffer's first pixel, blue, while texel (0, 0) keeps the green
    // from creation.
    texture.SubImageFromPBO(&pbo, 1, 1, 1, 1, 0, GL_UNSIGNED_BYTE);
    texture.UseDraw(0, 0, 1, 1);
    EXPECT_EQ(test::ReadCanvasPixel(1, 1), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(test::ReadCanvasPixel(0, 0), (Pixel{0, 255, 0, 255}));

    const Bytes red = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    ASSERT_TRUE(pbo.Upload(red.data(), red.size()));
    texture.SubImageAllFromPBO(&pbo, 0, GL_UNSIGNED_BYTE);
    texture.UseDraw(0, 0, 1, 1);
    EXPECT_EQ(test::ReadCanvasPixel(0, 1), (Pixel{255, 0, 0, 255}));
}

TEST_F(TextureTest, WithoutPixelBuffersEveryBufferFormFails) {
    // Once the probe reports no pixel buffers, the buffer gets no name, uploads fail and texture
    // creation fails. Sub-image calls then issue no GL call, even with a null buffer.
    OpenGLCaps.pbo = false;
    PBO pbo;
    EXPECT_EQ(pbo.GetBufferName(), 0u);
    const Bytes pixels(16, 1);
    EXPECT_FALSE(pbo.Upload(pixels.data(), pixels.size()));
    Texture2D texture;
    EXPECT_FALSE(texture.CreateFromPBO(&pbo, 2, 2, GL_RGBA, GL_RGBA, false));
    EXPECT_EQ(texture.GetGLName(), 0u);
    GLRecorder recorder;
    texture.SubImageFromPBO(&pbo, 0, 0, 1, 1, 0, GL_UNSIGNED_BYTE);
    texture.SubImageAllFromPBO(nullptr, 0, GL_UNSIGNED_BYTE);
    EXPECT_EQ(recorder.Calls(), std::vector<GLCall>{});
}

// ---- drawing ------------------------------------------------------------------------------------

TEST_F(TextureTest, DrawPushesAMatrixOnlyWhenMovedOrScaled) {
    const Bytes pixels(3, 255);
    Texture2D texture(pixels.data(), 1, 1, GL_RGB, GL_RGB, false);
    const GLCall push = Call("glPushMatrix"), pop = Call("glPopMatrix");
    const GLCall draw = Call("glDrawArrays", GL_TRIANGLE_FAN, 0, 4);
    struct Case {
        float x, y, sx, sy;
        std::vector<GLCall> calls;
    };
    // Translation comes before scaling, scaling leaves z at 1, and each push is matched by a pop,
    // which leaves the modelview depth at 0.
    const Case cases[] = {
        {0, 0, 1, 1, {draw}},
        {10, 0, 1, 1, {push, Call("glTranslatef", 10, 0, 0), draw, pop}},
        {0, 0, 2, 3, {push, Call("glScalef", 2, 3, 1), draw, pop}},
        {0, 5, 1, -1, {push, Call("glTranslatef", 0, 5, 0), Call("glScalef", 1, -1, 1), draw, pop}},
    };
    const std::vector<std::string> wanted = {"glPushMatrix", "glPopMatrix", "glTranslatef", "glScalef",
                                             "glDrawArrays"};
    for (const Case& c : cases) {
        GLRecorder recorder;
        texture.Draw(c.x, c.y, c.sx, c.sy);
        std::vector<GLCall> calls;
        for (const GLCall& call : recorder.Calls())
            if (std::find(wanted.begin(), wanted.end(), call.name) != wanted.end()) calls.push_back(call);
        EXPECT_EQ(calls, c.calls) << c.x << ", " << c.y << ", " << c.sx << ", " << c.sy;
    }
    EXPECT_EQ(RenderState.modelview_depth, 0);
}

TEST_F(TextureTest, UseDrawWithAZeroScaleNeitherBindsNorDraws) {
    const Bytes pixels(3, 255);
    Texture2D texture(pixels.data(), 1, 1, GL_RGB, GL_RGB, false);
    // Unbinding first means that any bind by the calls below would show in the cache.
    UnbindTexture();
    GLRecorder recorder;
    texture.UseDraw(5, 5, 0, 1);
    texture.UseDraw(5, 5, 1, 0);
    texture.DrawPartScaled(5, 5, 0, 0, 1, 1, 0, 2);
    EXPECT_EQ(recorder.Calls(), std::vector<GLCall>{});
    EXPECT_EQ(RenderState.texture_unit_binding[0].name, 0u);
}

TEST_F(TextureTest, DrawPartRepeatsATextureTwiceEachWay) {
    // Left half red, right half blue; nearest filtering keeps the edges sharp.
    const Bytes pixels = {255, 0, 0, 0, 0, 255};
    Texture2D texture(pixels.data(), 2, 1, GL_RGB, GL_RGB, false);
    texture.Filter = GL_NEAREST;
    texture.Wrap = TextureWrapTable[3];
    // A 64x64 quad repeating twice makes each repeat 32 pixels wide and each texel 16. So x = 8 is
    // red, 24 blue, 40 red, 56 blue, and 70 lies outside the quad.
    texture.DrawPart(0, 0, 64, 64, 2, 2);
    const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255}, none{0, 0, 0, 0};
    const std::vector<std::pair<int, Pixel>> row = {{8, red}, {24, blue}, {40, red}, {56, blue}, {70, none}};
    for (int y : {4, 60})
        for (const auto& [x, pixel] : row) EXPECT_EQ(test::ReadCanvasPixel(x, y), pixel) << x << ", " << y;
}

TEST_F(TextureTest, DrawPartScaledAndVerticesPlaceTheRightTexels) {
    // Four texels: red, green / blue, white.
    const Bytes pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const Pixel green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    Texture2D texture(pixels.data(), 2, 2, GL_RGB, GL_RGB, false);
    texture.Filter = GL_NEAREST;
    // The right column at (100, 100), scaled 10 times: 10 x 20 pixels.
    texture.DrawPartScaled(100, 100, 0.5f, 0, 0.5f, 1, 10, 10);
    EXPECT_EQ(test::ReadCanvasPixel(105, 105), green);
    EXPECT_EQ(test::ReadCanvasPixel(105, 115), white);
    EXPECT_EQ(test::ReadCanvasPixel(111, 105), (Pixel{0, 0, 0, 0}));

    // The corners run (200, 200), (220, 200), (220, 220), (200, 220). The lower-left texel, blue,
    // covers (205, 215).
    const float corners[8] = {200, 200, 220, 200, 220, 220, 200, 220};
    EXPECT_TRUE(texture.UseDrawVertices(corners));
    EXPECT_EQ(test::ReadCanvasPixel(205, 215), blue);

    // The same part of a rectangle texture: its coordinates are pixels, the call the same.
    TextureRect rect;
    ASSERT_TRUE(rect.Create(pixels.data(), 2, 2, GL_RGB, GL_RGB, false));
    rect.Filter = GL_NEAREST;
    rect.DrawPartScaled(300, 300, 0.5f, 0, 0.5f, 1, 10, 10);
    EXPECT_EQ(test::ReadCanvasPixel(305, 305), green);
    EXPECT_EQ(test::ReadCanvasPixel(305, 315), white);
    EXPECT_TRUE(rect.UseDrawVertices(corners));
    // (215, 215) lies in the lower-right texel, white, so vertex drawing maps the rectangle
    // texture's pixel coordinates the same way.
    EXPECT_EQ(test::ReadCanvasPixel(215, 215), white);
    rect.UseDraw(400, 400, 1, 1);
    // At scale 1 from (400, 400), canvas (401, 401) is texel (1, 1), which is white.
    EXPECT_EQ(test::ReadCanvasPixel(401, 401), white);
}

TEST_F(TextureTest, DeletingATextureBoundOnUnitOneUnbindsIt) {
    ASSERT_GT(OpenGLCaps.texture_units, 1);
    const Bytes pixels(3, 255);
    {
        Texture2D texture(pixels.data(), 1, 1, GL_RGB, GL_RGB, false);
        SetActiveTextureUnit(1);
        texture.Bind();
        EXPECT_EQ(RenderState.texture_unit_binding[1].name, texture.GetGLName());
    }
    // Destroying a texture bound on unit 1 clears the cache entry for that unit. The raw query
    // below shows that GL_TEXTURE_2D is disabled there too.
    EXPECT_EQ(RenderState.texture_unit_binding[1].name, 0u);
    GLboolean enabled = GL_TRUE;
    glActiveTexture(GL_TEXTURE1);
    glGetBooleanv(GL_TEXTURE_2D, &enabled);
    // Restores the active unit from RenderState, so the cache and GL agree again before teardown.
    glActiveTexture(GL_TEXTURE0 + RenderState.active_texture_unit);
    EXPECT_FALSE(enabled);
}

// ---- one-dimensional textures -------------------------------------------------------------------

TEST_F(TextureTest, OneDimensionalPicturesLoad) {
    Texture1D line;
    ASSERT_TRUE(line.LoadNode(MakeLine(4, ColorTypeBGR, Bytes(12, 9)).get(), 0, false));
    EXPECT_EQ(line.GetLength(), 4);
    EXPECT_EQ(line.GetPixelFormat(), GLenum(GL_BGR));
    EXPECT_EQ(LevelParameter(line, 0, GL_TEXTURE_WIDTH), 4);
    // The BGR line keeps GL_BGR as its pixel format and is stored as GL_RGB.
    EXPECT_EQ(LevelParameter(line, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);

    std::unique_ptr<TDFNode> stored = MakeLine(2, ColorTypeRGBA, Bytes(8, 9));
    stored->SetUInt32(u"推荐格式", GL_RGB8);
    MemStream stream;
    ASSERT_TRUE(stored->SaveToStream(&stream));
    stream.SetPosition(0);
    ASSERT_TRUE(line.LoadStream(&stream, 0, true));
    EXPECT_EQ(line.GetLength(), 2);
    EXPECT_EQ(LevelParameter(line, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB8);
    // The stored GL_RGB8 is used, and with mipmaps the 2-texel line gains a level 1 one texel
    // wide.
    EXPECT_EQ(LevelParameter(line, 1, GL_TEXTURE_WIDTH), 1);  // GLU built the levels

    // Null pixels with length 0 are refused, and no GL name is left behind.
    EXPECT_FALSE(line.Create(nullptr, 0, GL_RGB, GL_RGB, false));
    EXPECT_EQ(line.GetGLName(), 0u);
}

TEST_F(TextureTest, DamagedOneDimensionalPicturesAreRefused) {
    struct Case {
        const char* what;
        std::unique_ptr<TDFNode> node;
    };
    std::vector<Case> cases;
    auto add = [&cases](const char* what, std::unique_ptr<TDFNode> node) { cases.push_back({what, std::move(node)}); };
    add("short pixels", MakeLine(4, ColorTypeRGB, Bytes(11, 0)));
    // A one-dimensional picture needs exactly length times bytes of data: 13 bytes are refused
    // just as 11 are.
    add("long pixels", MakeLine(4, ColorTypeRGB, Bytes(13, 0)));
    add("length 0", MakeLine(0, ColorTypeRGB, {}));
    add("colour type 0", MakeLine(1, 0, Bytes(1, 0)));
    add("colour type 8", MakeLine(1, 8, Bytes(4, 0)));
    // 2^31 pixels of 4 bytes make 2^33 bytes, and 2^32 - 1 pixels of 3 bytes make nearly 1.3e10.
    // Both exceed 32 bits.
    add("2^31 pixels of 4 bytes", MakeLine(0x80000000u, ColorTypeRGBA, Bytes(4, 0)));
    add("2^32 - 1 pixels of 3 bytes", MakeLine(0xFFFFFFFFu, ColorTypeRGB, Bytes(3, 0)));
    std::unique_ptr<TDFNode> unknown = MakeLine(1, ColorTypeLum, Bytes(1, 0));
    unknown->SetString(u"压缩算法", String(u"NoSuchMethod"));
    add("unknown method", std::move(unknown));
    std::unique_ptr<TDFNode> no_length = MakeLine(1, ColorTypeLum, Bytes(1, 0));
    // Renaming the length child to the width name shows that the line reader accepts only its own
    // length child.
    no_length->FindChild(String(u"长度"))->SetName(String(u"宽"));
    add("no length", std::move(no_length));
    std::unique_ptr<TDFNode> no_pixels = MakeLine(1, ColorTypeLum, Bytes(1, 0));
    no_pixels->FindChild(String(u"象素数据"))->SetName(String(u"其他"));
    add("no pixels", std::move(no_pixels));

    Texture1D line;
    // A valid 3-texel line loaded first lets the final assertions show that no refused load
    // replaced it.
    ASSERT_TRUE(line.LoadNode(MakeLine(3, ColorTypeLum, Bytes(3, 1)).get(), 0, false));
    const GLuint name = line.GetGLName();
    for (const Case& c : cases) {
        test::LogRecorder log;
        EXPECT_FALSE(line.LoadNode(c.node.get(), 0, false)) << c.what;
        // The data's problem: an information line, not an error box.
        EXPECT_TRUE(log.Errors().empty()) << c.what;
        EXPECT_FALSE(log.Infos().empty()) << c.what;
    }
    EXPECT_FALSE(line.LoadFile(u"/nonexistent/Line.TEX", 0, false));
    EXPECT_EQ(line.GetGLName(), name);
    EXPECT_EQ(line.GetLength(), 3);
}

}  // namespace
}  // namespace qel

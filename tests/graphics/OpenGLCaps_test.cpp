/*
 * Tests CheckOpenGLCaps, the probe that reads a driver's vendor, version and extension flags and
 * integer limits through a loader view. It fills the global OpenGLCaps record, OpenGLVendor and
 * TextureWrapTable, and copies extension entry points under their core names with SetEntry. It
 * logs one info line per decision. ProbeTest feeds it a FakeGLLoader whose vendor, flags, integers
 * and missing entries each test sets, then checks caps, copied entries and exact log lines.
 * RealProbeTest runs the probe on the real context, once with version flags hidden. Each TearDown
 * reprobes the real context, so later tests see its own caps.
 */
#include "engine/graphics/OpenGLCaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/graphics/GLLoaderView.h"
#include "engine/graphics/RenderState.h"
#include "graphics/FakeGLLoader.h"
#include "support/GLContext.h"
#include "support/GLRecorder.h"
#include "support/LogRecorder.h"
#include "support/TextPrinters.h"

namespace qel {
namespace {

using test::FakeGLLoader;
using test::LogRecorder;
using TextLines = std::vector<std::u16string>;

// The last line of every complete probe's log.
const char16_t kDone[] = u"显卡OpenGL兼容性检测完毕！";
// Several tests look for these texture-rectangle, anisotropy and wrap-mode lines by position or by
// count.
const char16_t kRectangleLine[] =
    u"您的显卡或驱动程序不支持矩形贴图(Texture Rectangle)与非2次幂尺寸贴图(Texture non power of two)，这将丧失一些功能并可能会降低系统的速度。如果您确认您的显卡支持这一功能，请更新您的显卡驱动程序。";
const char16_t kAnisotropyLine[] =
    u"您的显卡或驱动程序不支持贴图各向异性过滤(texture filter anisotropic)，这将影响画面的质量。如果您确认您的显卡支持这一功能，请更新您的显卡驱动程序。";
const char16_t kMirroredRepeatLine[] =
    u"您的显卡不支持GL_MIRRORED_REPEAT方式贴图环绕，将设置为GL_REPEAT，以保证程序可以正常运行。";
const char16_t kMirrorClampLine[] =
    u"您的显卡不支持GL_MIRROR_CLAMP、GL_MIRROR_CLAMP_TO_EDGE、GL_MIRROR_CLAMP_TO_BRODER方式贴图环绕，将设置为GL_CLAMP，以保证程序可以正常运行。";
const char16_t kMirrorOnceLine[] =
    u"您的显卡不支持GL_MIRROR_CLAMP_TO_BORDER方式贴图环绕，将设置为GL_MIRROR_CLAMP_TO_EDGE，以保证程序可以正常运行。";
const char16_t kEdgeClampLine[] =
    u"您的显卡不支持GL_CLAMP_TO_EDGE方式贴图环绕，将设置为GL_CLAMP，以保证程序可以正常运行。";
const char16_t kBorderClampLine[] =
    u"您的显卡不支持GL_CLAMP_TO_BORDER方式贴图环绕，将设置为GL_CLAMP，以保证程序可以正常运行。";

// Converts a log line into text for gtest failure messages.
std::string Utf8(const char16_t* line) {
    return ToUtf8ForTests(line, static_cast<int>(std::char_traits<char16_t>::length(line)));
}

bool Has(const TextLines& lines, const std::u16string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
// Gives lines.size() for an absent line, so an order check with a missing line yields a wrong
// index rather than an error.
std::ptrdiff_t IndexOf(const TextLines& lines, const std::u16string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
}

// Runs the probe over a made-up driver, and puts the real context's results back afterwards.
class ProbeTest : public test::GLTest {
protected:
    // Reprobing with no argument restores caps, vendor class, wrap table and entry points from the
    // real context after a fake run.
    void TearDown() override { CheckOpenGLCaps(); }

    // Only info lines are returned. The recorder is local, so each call sees only its own probe's
    // lines.
    TextLines Probe(FakeGLLoader& gl) {
        LogRecorder log;
        CheckOpenGLCaps(gl);
        return log.Infos();
    }
};

// Each vendor string maps to a class number, and several strings share a class. The string holding
// two known names gets 6, not the 7 the fifth case's string gives alone.
TEST_F(ProbeTest, VendorClasses) {
    struct Case {
        const char* vendor;
        std::int32_t vendor_class;
    } cases[] = {
        {"ATI Technologies Inc.", 1}, {"NVIDIA Corporation", 2}, {"Intel", 3},
        {"Microsoft Corporation", 14}, {"S3 Graphics", 7},         {"Mesa/X.org", 10},
        {"AMD", 1},                    {"xx sis s3", 6},           {"Nobody Ltd.", 0},
    };
    for (const Case& c : cases) {
        // Resets the class first, since an unmatched string keeps whatever class was set before.
        OpenGLVendor = 0;
        FakeGLLoader gl;
        gl.vendor = c.vendor;
        Probe(gl);
        EXPECT_EQ(OpenGLVendor, c.vendor_class) << c.vendor;
    }
    // A vendor string without a known name leaves the class as it was.
    OpenGLVendor = 2;
    FakeGLLoader gl;
    gl.vendor = "Nobody Ltd.";
    Probe(gl);
    EXPECT_EQ(OpenGLVendor, 2);
}

// Even with versions 1.5 and 2.1, this vendor turns off VBO and therefore PBO. It logs that
// instead of the 1.5 VBO line.
TEST_F(ProbeTest, IntelDriversGetNoVertexOrPixelBuffers) {
    FakeGLLoader gl;
    gl.vendor = "Intel";
    gl.flags = {"GL_VERSION_1_5", "GL_VERSION_2_1"};
    TextLines lines = Probe(gl);
    EXPECT_FALSE(OpenGLCaps.vbo);
    EXPECT_FALSE(OpenGLCaps.pbo);
    EXPECT_TRUE(Has(lines, u"Intel显卡禁用VBO"));
    EXPECT_FALSE(Has(lines, u"使用OpenGL 1.5版的VBO函数"));
}

// PBO needs a PBO extension flag on top of VBO support. Version 2.1 alone gives neither, while VBO
// comes from version 1.5 or its ARB flag.
TEST_F(ProbeTest, PixelBuffersNeedVertexBuffers) {
    struct Case {
        std::set<std::string> flags;
        bool vbo, pbo;
    } cases[] = {
        {{"GL_ARB_vertex_buffer_object", "GL_EXT_pixel_buffer_object"}, true, true},
        {{"GL_VERSION_1_5", "GL_ARB_pixel_buffer_object"}, true, true},
        {{"GL_VERSION_2_1"}, false, false},
        {{"GL_VERSION_1_5"}, true, false},
    };
    for (const Case& c : cases) {
        FakeGLLoader gl;
        gl.flags = c.flags;
        Probe(gl);
        EXPECT_EQ(OpenGLCaps.vbo, c.vbo) << *c.flags.begin();
        EXPECT_EQ(OpenGLCaps.pbo, c.pbo) << *c.flags.begin();
    }
}

// A driver reporting 4 units still gets 1 without a multitexture flag. The ARB flag copies the ARB
// entries under the core names. Version 1.3 wins over ARB and keeps the core entries.
TEST_F(ProbeTest, MultitexturePaths) {
    {
        FakeGLLoader gl;
        gl.integers[GL_MAX_TEXTURE_UNITS] = {4};
        TextLines lines = Probe(gl);
        EXPECT_EQ(OpenGLCaps.texture_units, 1);
        EXPECT_TRUE(Has(lines, u"您的显卡或驱动程序不支持多重贴图(Multi Texture)，这将丧失一些功能并可能会降低您的画质。如果您确认您的显卡支持这一功能，请更新您的显卡驱动程序。"));
    }
    {
        FakeGLLoader gl;
        gl.flags = {"GL_ARB_multitexture"};
        gl.integers[GL_MAX_TEXTURE_UNITS] = {4};
        TextLines lines = Probe(gl);
        EXPECT_EQ(OpenGLCaps.texture_units, 4);
        EXPECT_EQ(lines.front(), u"使用ARB版的Multi Texture函数");
        EXPECT_EQ(gl.GetEntry("glActiveTexture"), gl.Loaded("glActiveTextureARB"));
        EXPECT_EQ(gl.GetEntry("glMultiTexCoord4sv"), gl.Loaded("glMultiTexCoord4svARB"));
    }
    {
        FakeGLLoader gl;
        gl.flags = {"GL_VERSION_1_3", "GL_ARB_multitexture"};
        gl.integers[GL_MAX_TEXTURE_UNITS] = {8};
        TextLines lines = Probe(gl);
        EXPECT_EQ(OpenGLCaps.texture_units, 8);
        EXPECT_EQ(lines.front(), u"使用OpenGL 1.3版的Multi Texture函数");
        EXPECT_EQ(gl.GetEntry("glActiveTexture"), gl.Loaded("glActiveTexture"));
    }
}

// For each feature, one absent entry point logs its line and turns the feature off; for
// multitexture, the unit count falls to 1. The same driver with every entry present keeps the
// feature.
TEST_F(ProbeTest, OneMissingEntryPointTurnsTheFeatureOff) {
    struct Case {
        const char* flag;
        const char* missing;
        const char16_t* line;
        bool OpenGLCapsRecord::*field;  // null: texture units
    } cases[] = {
        {"GL_VERSION_1_3", "glMultiTexCoord4sv", u"多重贴图函数不完整！", nullptr},
        {"GL_EXT_fog_coord", "glFogCoordfvEXT", u"FogCoord函数不完整!", &OpenGLCapsRecord::fog_coord},
        {"GL_VERSION_1_4", "glPointParameterfv", u"Point Parameter 函数不完整！", &OpenGLCapsRecord::point_parameters},
        {"GL_VERSION_1_5", "glMapBuffer", u"VBO函数不完整!", &OpenGLCapsRecord::vbo},
        {"GL_ARB_framebuffer_object", "glRenderbufferStorage", u"FBO函数不完整", &OpenGLCapsRecord::fbo},
        {"GL_VERSION_2_0", "glGetAttribLocation", u"Vertex Shader函数不完整", &OpenGLCapsRecord::vertex_shader},
        {"GL_ARB_occlusion_query", "glIsQueryARB", u"所需的Occlusion Query函数不完整!", &OpenGLCapsRecord::occlusion_query},
        {"GL_VERSION_2_0", "glUniformMatrix4fv", u"所需的GLSL函数不完整!", &OpenGLCapsRecord::glsl},
    };
    for (const Case& c : cases) {
        FakeGLLoader gl;
        gl.flags = {c.flag};
        gl.integers[GL_MAX_TEXTURE_UNITS] = {4};
        gl.missing = {c.missing};
        TextLines lines = Probe(gl);
        EXPECT_TRUE(Has(lines, c.line)) << c.missing;
        if (c.field != nullptr) {
            EXPECT_FALSE(OpenGLCaps.*c.field) << c.missing;
        } else {
            EXPECT_EQ(OpenGLCaps.texture_units, 1);
        }
        // With the entry point there the same driver has the feature.
        gl = FakeGLLoader();
        gl.flags = {c.flag};
        gl.integers[GL_MAX_TEXTURE_UNITS] = {4};
        lines = Probe(gl);
        EXPECT_FALSE(Has(lines, c.line)) << c.missing;
        if (c.field != nullptr) {
            EXPECT_TRUE(OpenGLCaps.*c.field) << c.missing;
        } else {
            EXPECT_EQ(OpenGLCaps.texture_units, 4);
        }
    }
}

// substr(3, 3) takes ARB or EXT from the flag. Only the float entry points are copied; the integer
// ones stay null.
TEST_F(ProbeTest, PointParametersTakeOnlyTheFloatFormsFromExtensions) {
    for (const char* flag : {"GL_ARB_point_parameters", "GL_EXT_point_parameters"}) {
        FakeGLLoader gl;
        gl.flags = {flag};
        Probe(gl);
        std::string suffix = std::string(flag).substr(3, 3);
        EXPECT_TRUE(OpenGLCaps.point_parameters);
        EXPECT_EQ(gl.GetEntry("glPointParameterfv"), gl.Loaded("glPointParameterfv" + suffix));
        EXPECT_EQ(gl.GetEntry("glPointParameteri"), nullptr);
        EXPECT_EQ(gl.GetEntry("glPointParameteriv"), nullptr);
    }
    // Without version or extension the unloaded entry points are still tested.
    FakeGLLoader gl;
    // Without a version or extension flag the probe still checks the entries. A missing entry
    // therefore still logs the incomplete line.
    gl.missing = {"glPointParameterf"};
    TextLines lines = Probe(gl);
    EXPECT_TRUE(Has(lines, u"Point Parameter 函数不完整！"));
    EXPECT_FALSE(OpenGLCaps.point_parameters);
}

// The EXT framebuffer path copies the EXT mipmap and blit entries and reads the renderbuffer
// limit. Multisample storage and texture layers stay null.
TEST_F(ProbeTest, FramebufferExtensionPath) {
    FakeGLLoader gl;
    gl.flags = {"GL_EXT_framebuffer_object", "GL_EXT_framebuffer_blit"};
    gl.integers[GL_MAX_RENDERBUFFER_SIZE] = {8192};
    TextLines lines = Probe(gl);
    EXPECT_TRUE(OpenGLCaps.fbo);
    EXPECT_TRUE(Has(lines, u"使用EXT版的FBO函数"));
    EXPECT_EQ(OpenGLCaps.max_renderbuffer_size, 8192);
    EXPECT_EQ(gl.GetEntry("glGenerateMipmap"), gl.Loaded("glGenerateMipmapEXT"));
    EXPECT_EQ(gl.GetEntry("glBlitFramebuffer"), gl.Loaded("glBlitFramebufferEXT"));
    EXPECT_EQ(gl.GetEntry("glRenderbufferStorageMultisample"), nullptr);
    EXPECT_EQ(gl.GetEntry("glFramebufferTextureLayer"), nullptr);
}

// The renderbuffer limit is read only with FBO support, so a reported 8192 gives 0.
TEST_F(ProbeTest, WithoutFramebuffersTheRenderbufferSizeIsZero) {
    FakeGLLoader gl;
    gl.integers[GL_MAX_RENDERBUFFER_SIZE] = {8192};
    TextLines lines = Probe(gl);
    EXPECT_FALSE(OpenGLCaps.fbo);
    EXPECT_EQ(OpenGLCaps.max_renderbuffer_size, 0);
}

TEST_F(ProbeTest, ShadingLanguageObjectsPath) {
    FakeGLLoader gl;
    gl.flags = {"GL_ARB_shader_objects", "GL_ARB_vertex_shader", "GL_ARB_fragment_shader"};
    TextLines lines = Probe(gl);
    EXPECT_TRUE(OpenGLCaps.glsl);
    EXPECT_TRUE(Has(lines, u"使用ARB版本的GLSL函数"));
    // Several core names share one ARB entry; both shader and program queries map to the object
    // queries. glDeleteShader gets no copy.
    std::map<std::string, std::string> copied = {
        {"glGetShaderiv", "glGetObjectParameterivARB"}, {"glGetProgramiv", "glGetObjectParameterivARB"},
        {"glGetShaderInfoLog", "glGetInfoLogARB"},       {"glGetProgramInfoLog", "glGetInfoLogARB"},
        {"glCreateShader", "glCreateShaderObjectARB"},   {"glCreateProgram", "glCreateProgramObjectARB"},
        {"glAttachShader", "glAttachObjectARB"},         {"glUseProgram", "glUseProgramObjectARB"},
        {"glDetachShader", "glDetachObjectARB"},         {"glDeleteProgram", "glDeleteObjectARB"},
        {"glShaderSource", "glShaderSourceARB"},         {"glUniform3iv", "glUniform3ivARB"},
    };
    for (const auto& [core, arb] : copied) EXPECT_EQ(gl.GetEntry(core.c_str()), gl.Loaded(arb)) << core;
    EXPECT_EQ(gl.GetEntry("glDeleteShader"), nullptr);

    // All three extensions are needed.
    FakeGLLoader partial;
    partial.flags = {"GL_ARB_shader_objects", "GL_ARB_vertex_shader"};
    Probe(partial);
    EXPECT_FALSE(OpenGLCaps.glsl);
}

// TextureWrapTable has eight slots, and slots 0 and 3 hold GL_CLAMP and GL_REPEAT in every case.
// Each unsupported mode falls back and logs one line: edge and border clamp fall back to GL_CLAMP,
// and mirrored repeat to GL_REPEAT. Without mirror-once support, every mirror clamp falls back to
// GL_CLAMP. With mirror-once but no EXT mirror clamp, slot 6 falls back to mirror clamp to edge.
TEST_F(ProbeTest, WrapTableFallbacks) {
    const GLenum kClamp = GL_CLAMP;
    struct Case {
        std::set<std::string> flags;
        std::array<GLenum, 8> table;
        TextLines lines;
    } cases[] = {
        {{"GL_VERSION_1_2", "GL_VERSION_1_3", "GL_VERSION_1_4"},
         {kClamp, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER, GL_REPEAT, kClamp, kClamp, kClamp, GL_MIRRORED_REPEAT},
         {kMirrorClampLine}},
        {{},
         {kClamp, kClamp, kClamp, GL_REPEAT, kClamp, kClamp, kClamp, GL_REPEAT},
         {kEdgeClampLine, kBorderClampLine, kMirrorClampLine, kMirroredRepeatLine}},
        {{"GL_SGIS_texture_edge_clamp", "GL_SGIS_texture_border_clamp", "GL_ATI_texture_mirror_once",
          "GL_IBM_texture_mirrored_repeat"},
         {kClamp, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER, GL_REPEAT, GL_MIRROR_CLAMP_EXT, GL_MIRROR_CLAMP_TO_EDGE_EXT,
          GL_MIRROR_CLAMP_TO_EDGE_EXT, GL_MIRRORED_REPEAT},
         {kMirrorOnceLine}},
        {{"GL_EXT_texture_edge_clamp", "GL_ARB_texture_border_clamp", "GL_EXT_texture_mirror_clamp",
          "GL_ATI_texture_mirror_once", "GL_ARB_texture_mirrored_repeat"},
         {kClamp, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER, GL_REPEAT, GL_MIRROR_CLAMP_EXT, GL_MIRROR_CLAMP_TO_EDGE_EXT,
          GL_MIRROR_CLAMP_TO_BORDER_EXT, GL_MIRRORED_REPEAT},
         {}},
    };
    for (const Case& c : cases) {
        FakeGLLoader gl;
        gl.flags = c.flags;
        TextLines lines = Probe(gl);
        std::array<GLenum, 8> table;
        std::copy(std::begin(TextureWrapTable), std::end(TextureWrapTable), table.begin());
        EXPECT_EQ(table, c.table) << c.flags.size();
        TextLines wrap_lines;
        // Keeps only lines containing the phrase shared by every wrap-mode line, so other probe
        // lines do not affect the comparison.
        for (const std::u16string& line : lines)
            if (line.find(u"方式贴图环绕") != std::u16string::npos) wrap_lines.push_back(line);
        EXPECT_EQ(wrap_lines, c.lines) << c.flags.size();
    }
}

// Without the extension the limit is 1 and the anisotropy line is logged. With the extension, the
// driver's 16 is kept.
TEST_F(ProbeTest, Anisotropy) {
    FakeGLLoader without;
    TextLines lines = Probe(without);
    EXPECT_EQ(OpenGLCaps.max_anisotropy, 1);
    EXPECT_TRUE(Has(lines, kAnisotropyLine));

    FakeGLLoader with;
    with.flags = {"GL_EXT_texture_filter_anisotropic"};
    with.integers[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = {16};
    lines = Probe(with);
    EXPECT_EQ(OpenGLCaps.max_anisotropy, 16);
    EXPECT_FALSE(Has(lines, kAnisotropyLine));
}

// A bare driver logs the rectangle line exactly once, after both the mirrored-repeat and the
// anisotropy lines. Either NV rectangle or ARB non-power-of-two support suppresses it.
TEST_F(ProbeTest, RectangleLineComesOnceAfterWrapAndAnisotropy) {
    FakeGLLoader gl;
    TextLines lines = Probe(gl);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kRectangleLine), 1);
    EXPECT_GT(IndexOf(lines, kRectangleLine), IndexOf(lines, kMirroredRepeatLine));
    EXPECT_GT(IndexOf(lines, kRectangleLine), IndexOf(lines, kAnisotropyLine));
    for (const char* flag : {"GL_NV_texture_rectangle", "GL_ARB_texture_non_power_of_two"}) {
        FakeGLLoader with;
        with.flags = {flag};
        EXPECT_FALSE(Has(Probe(with), kRectangleLine)) << flag;
    }
}

TEST_F(ProbeTest, MultiDrawPaths) {
    // The software multi-draw functions as procedure pointers, for comparison with what the probe
    // installs.
    GLProc soft_arrays = reinterpret_cast<GLProc>(&SoftMultiDrawArrays);
    GLProc soft_elements = reinterpret_cast<GLProc>(&SoftMultiDrawElements);
    {
        FakeGLLoader gl;
        TextLines lines = Probe(gl);
        EXPECT_TRUE(Has(lines, u"使用软件实现的 multi draw arrays 函数"));
        // The software notice is followed directly by the unsupported line.
        EXPECT_EQ(IndexOf(lines, u"使用软件实现的 multi draw arrays 函数") + 1,
                  IndexOf(lines, u"您的显卡或驱动程序不支持多批阵队绘制(Multi Draw Arrays)，这将降低系统的运行速度。如果您确认您的显卡支持这一功能，请更新您的显卡驱动程序。"));
        EXPECT_EQ(gl.GetEntry("glMultiDrawArrays"), soft_arrays);
        EXPECT_EQ(gl.GetEntry("glMultiDrawElements"), soft_elements);
    }
    {
        FakeGLLoader gl;
        gl.flags = {"GL_SUN_multi_draw_arrays"};
        TextLines lines = Probe(gl);
        EXPECT_TRUE(Has(lines, u"使用SUN版的 multi draw arrays 函数"));
        EXPECT_EQ(gl.GetEntry("glMultiDrawArrays"), gl.Loaded("glMultiDrawArraysSUN"));
    }
    {
        FakeGLLoader gl;
        gl.flags = {"GL_EXT_multi_draw_arrays"};
        // With only the EXT elements entry missing, both functions fall back to software.
        gl.missing = {"glMultiDrawElementsEXT"};
        TextLines lines = Probe(gl);
        EXPECT_TRUE(Has(lines, u"使用EXT版的 multi draw arrays 函数"));
        EXPECT_TRUE(Has(lines, u"硬件或驱动提供的 multi draw arrays 函数不完整，改使用软件模拟实现!"));
        EXPECT_EQ(gl.GetEntry("glMultiDrawArrays"), soft_arrays);
        EXPECT_EQ(gl.GetEntry("glMultiDrawElements"), soft_elements);
    }
}

// Checks one driver's whole log in order. The fragment shader is missing, so GLSL is off even with
// the vertex shader. Meminfo comes from the extension string, not the flags. Each meminfo query
// gives the free total and largest block in video and auxiliary memory, printed divided by 1024
// with two decimals: 2048 gives 2.00MB, 1000 gives 0.98MB and 10 gives 0.01MB.
TEST_F(ProbeTest, OneDriverLineByLine) {
    FakeGLLoader gl;
    gl.vendor = "Intel Open Source Technology Center";
    gl.flags = {"GL_VERSION_1_2", "GL_VERSION_1_3", "GL_EXT_fog_coord", "GL_EXT_point_parameters",
                "GL_EXT_framebuffer_object", "GL_ARB_vertex_shader", "GL_EXT_multi_draw_arrays",
                "GL_ATI_texture_mirror_once"};
    gl.extension_string = {"GL_ATI_meminfo"};
    gl.integers[GL_VBO_FREE_MEMORY_ATI] = {2048, 1024, 512, 256};
    gl.integers[GL_TEXTURE_FREE_MEMORY_ATI] = {4096, 3072, 0, 0};
    gl.integers[GL_RENDERBUFFER_FREE_MEMORY_ATI] = {1000, 10, 1, 0};
    TextLines expected = {
        u"使用OpenGL 1.3版的Multi Texture函数",
        u"使用EXT版的Fog Coord函数",
        u"使用EXT版的Point Parameters函数",
        u"Intel显卡禁用VBO",
        u"使用EXT版的FBO函数",
        u"您的显卡或驱动程序不支持片断着色(Fragment Shader)，这将丧失一些功能并可能会降低系统的速度。如果您确认您的显卡支持这一功能，请更新您的显卡驱动程序。",
        u"使用ARB版的Vertex Shader函数",
        u"您的显卡或驱动程序不支持OpenGL 着色语言(OpenGL Shading Language,简称“GLSL”)，这将丧失一些功能并可能会降低系统的速度。如果您确认您的显卡支持这一功能，请更新您的显卡驱动程序。",
        u"使用EXT版的 multi draw arrays 函数",
        kMirrorOnceLine,
        kMirroredRepeatLine,
        kAnisotropyLine,
        kRectangleLine,
        u"VBO可用显存总计容量：2.00MB，最大可用块尺寸：1.00MB",
        u"VBO可用辅助内存容量：0.50MB，最大可用块尺寸：0.25MB",
        u"贴图可用显存总计容量：4.00MB，最大可用块尺寸：3.00MB",
        u"贴图可用辅助内存容量：0.00MB，最大可用块尺寸：0.00MB",
        u"渲染缓冲区可用显存总计容量：0.98MB，最大可用块尺寸：0.01MB",
        u"渲染缓冲区可用辅助内存容量：0.00MB，最大可用块尺寸：0.00MB",
        kDone,
    };
    EXPECT_EQ(Probe(gl), expected);
    EXPECT_EQ(OpenGLVendor, kVendorIntel);
    // The probe collects GL errors exactly once.
    EXPECT_EQ(gl.errors_taken, 1);
    EXPECT_TRUE(OpenGLCaps.cube_map);
    EXPECT_FALSE(OpenGLCaps.occlusion_query);
}

// A probe clears the record before filling it, so a rich driver's flags and limits do not survive
// a later run on a bare one.
TEST_F(ProbeTest, ASecondRunStartsFromAZeroedRecord) {
    FakeGLLoader rich;
    rich.flags = {"GL_VERSION_2_0", "GL_ARB_texture_float", "GL_ARB_fragment_program", "GL_ARB_vertex_program"};
    rich.integers[GL_MAX_LIGHTS] = {8};
    Probe(rich);
    EXPECT_TRUE(OpenGLCaps.float_texture && OpenGLCaps.fragment_program && OpenGLCaps.vertex_program);
    EXPECT_TRUE(OpenGLCaps.point_sprite && OpenGLCaps.fragment_shader);
    EXPECT_EQ(OpenGLCaps.max_lights, 8);
    FakeGLLoader poor;
    TextLines lines = Probe(poor);
    EXPECT_FALSE(OpenGLCaps.float_texture || OpenGLCaps.fragment_program || OpenGLCaps.vertex_program);
    EXPECT_EQ(OpenGLCaps.max_lights, 0);
    EXPECT_EQ(OpenGLCaps.max_texture_size, 0);
    EXPECT_EQ(lines.back(), kDone);
}

// ---- the real driver

class RealProbeTest : public test::GLTest {
protected:
    // Render state is reset too, since the probe rebinds entry points and these tests switch
    // texture units.
    void TearDown() override {
        CheckOpenGLCaps();
        ResetRenderState();
    }
};

// The real driver's version flags take every core path. The run must end with VBO, PBO, FBO and
// GLSL, more than one texture unit, and mirrored repeat in slot 7.
TEST_F(RealProbeTest, MesaTakesTheCorePaths) {
    LogRecorder log;
    test::TakeGLErrors();
    CheckOpenGLCaps();
    TextLines lines = log.Infos();
    EXPECT_EQ(OpenGLVendor, kVendorMesa);
    for (const char16_t* line : {u"使用OpenGL 1.3版的Multi Texture函数", u"使用OpenGL 1.4版的Fog Coord函数",
                                 u"使用OpenGL 1.4版的Point Parameters函数", u"使用OpenGL 1.5版的VBO函数",
                                 u"使用ARB版的FBO函数", u"使用OpenGL 2.0版的Vertex Shader函数",
                                 u"使用OpenGL 1.5版Occlusion Query函数", u"使用OpenGL 2.0版本的GLSL函数",
                                 u"使用OpenGL 1.4版的 multi draw arrays 函数"})
        EXPECT_TRUE(Has(lines, line)) << Utf8(line);
    EXPECT_EQ(lines.back(), kDone);
    EXPECT_TRUE(OpenGLCaps.vbo && OpenGLCaps.pbo && OpenGLCaps.fbo && OpenGLCaps.glsl);
    EXPECT_GT(OpenGLCaps.texture_units, 1);
    EXPECT_GT(OpenGLCaps.max_texture_size, 0);
    EXPECT_GT(OpenGLCaps.max_renderbuffer_size, 0);
    EXPECT_EQ(TextureWrapTable[7], static_cast<GLenum>(GL_MIRRORED_REPEAT));
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

// The real loader with its version flags hidden, so that the extension paths copy the driver's
// own extension entry points. The loader's variables are put back when the view goes.
class VersionlessLoader : public GlewLoaderView {
public:
    // Restores entries in reverse order, so a name set twice ends at the value saved before its
    // first change.
    ~VersionlessLoader() override {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) GlewLoaderView::SetEntry(it->first.c_str(), it->second);
    }
    // Hides every flag starting with GL_VERSION_, so the probe takes extension paths.
    bool HasFlag(const char* name) const override {
        return std::string(name).rfind("GL_VERSION_", 0) != 0 && GlewLoaderView::HasFlag(name);
    }
    GLProc GetEntry(const char* name) const override {
        names.insert(name);
        return GlewLoaderView::GetEntry(name);
    }
    void SetEntry(const char* name, GLProc entry) override {
        names.insert(name);
        saved_.emplace_back(name, GlewLoaderView::GetEntry(name));
        GlewLoaderView::SetEntry(name, entry);
    }
    // Every entry name the probe read or wrote; the test checks each against the real loader
    // afterwards.
    mutable std::set<std::string> names;

private:
    std::vector<std::pair<std::string, GLProc>> saved_;
};

TEST_F(RealProbeTest, HiddenVersionsTakeTheExtensionPathsOnTheRealDriver) {
    {
        VersionlessLoader gl;
        LogRecorder log;
        CheckOpenGLCaps(gl);
        TextLines lines = log.Infos();
        for (const char16_t* line : {u"使用ARB版的Multi Texture函数", u"使用EXT版的Fog Coord函数",
                                     u"使用ARB版的Point Parameters函数", u"使用ARB版的VBO函数",
                                     u"使用ARB版的Vertex Shader函数", u"使用ARB版Occlusion Query函数",
                                     u"使用ARB版本的GLSL函数", u"使用EXT版的 multi draw arrays 函数"})
            EXPECT_TRUE(Has(lines, line)) << Utf8(line);
        EXPECT_TRUE(OpenGLCaps.glsl);
        EXPECT_GT(OpenGLCaps.texture_units, 1);
        // The core pointers now hold the ARB entries.
        EXPECT_EQ(reinterpret_cast<GLProc>(glActiveTexture), reinterpret_cast<GLProc>(glActiveTextureARB));
        EXPECT_EQ(reinterpret_cast<GLProc>(glUseProgram), reinterpret_cast<GLProc>(glUseProgramObjectARB));
        // The copied entry points work.
        ResetRenderState();
        SetActiveTextureUnit(1);
        SetActiveTextureUnit(0);
        EXPECT_TRUE(test::TakeGLErrors().empty());
        // Every entry point the probe names is one the real loader reaches (the loader has no
        // variables for the SUN extension, whose flag it never sets either).
        for (const std::string& name : gl.names)
            EXPECT_TRUE(name.find("SUN") != std::string::npos || GlewLoaderView::Knows(name.c_str())) << name;
    }
    // Once the view is destroyed, the core pointer holds its own entry again.
    EXPECT_NE(reinterpret_cast<GLProc>(glActiveTexture), reinterpret_cast<GLProc>(glActiveTextureARB));
}

// Batches with a count of 0 or -1 are skipped. Each remaining batch becomes one draw with its own
// first and count, and element batches keep their own index pointer.
TEST_F(RealProbeTest, SoftMultiDrawSkipsEmptyBatches) {
    const GLint first[] = {0, 3, 5, 9};
    const GLsizei count[] = {2, 0, 1, -1};
    const GLuint indices_a[] = {0, 1, 2};
    const GLuint indices_b[] = {3};
    const void* const indices[] = {indices_a, indices_b, indices_a};
    const GLsizei element_count[] = {3, 0, 1};
    test::GLRecorder recorder;
    SoftMultiDrawArrays(GL_POINTS, first, count, 4);
    SoftMultiDrawElements(GL_POINTS, element_count, GL_UNSIGNED_INT, indices, 3);
    using test::Call;
    EXPECT_EQ(recorder.Calls(),
              (std::vector<test::GLCall>{
                  Call("glDrawArrays", GL_POINTS, 0, 2), Call("glDrawArrays", GL_POINTS, 5, 1),
                  Call("glDrawElements", GL_POINTS, 3, GL_UNSIGNED_INT, reinterpret_cast<std::uintptr_t>(indices_a)),
                  Call("glDrawElements", GL_POINTS, 1, GL_UNSIGNED_INT, reinterpret_cast<std::uintptr_t>(indices_a))}));
    // Drains any errors the draws left, so none reach the next test.
    test::TakeGLErrors();
}

}  // namespace
}  // namespace qel

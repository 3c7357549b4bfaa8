/*
 * Checks the GLSL program wrapper on a real driver context. It covers compiling fragment and
 * vertex shaders, linking, using the program while RenderState tracks the current one, setting
 * uniforms, and logging the driver's compile and link texts on failure. The fixture saves the
 * probed OpenGLCaps so that tests which switch capabilities off don't affect later tests, and it
 * frees its textures and render state. A derived fixture probes again through a loader view that
 * hides OpenGL 2.0, so the wrapper runs over the ARB entry points; it then restores the loader and
 * the probe.
 */
#include "engine/graphics/GLSL.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/GLLoaderView.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/RenderState.h"
#include "support/GLContext.h"
#include "support/LogRecorder.h"

namespace qel {
namespace {

using test::LogRecorder;

// Three planes on units 0 to 2 combined into one colour, as the movie player's program does.
const char* const kPlanesProgram =
    "#version 110\n"
    "uniform sampler2D tex_y;\n"
    "uniform sampler2D tex_u;\n"
    "uniform sampler2D tex_v;\n"
    "void main() {\n"
    "    vec2 at = gl_TexCoord[0].st;\n"
    "    gl_FragColor = vec4(texture2D(tex_y, at).a, texture2D(tex_u, at).a, texture2D(tex_v, at).a, 1.0);\n"
    "}\n";

const char* const kBrokenProgram = "#version 110\nvoid main() { gl_FragColor = undefined_value; }\n";
// GLSL 1.10 reserves the remainder operator, so the driver's text names "%".
const char* const kPercentProgram = "#version 110\nvoid main() { int a = 5 % 2; gl_FragColor = vec4(a); }\n";
// Passes texture coordinate 0 through, which is what the planes program reads.
const char* const kVertexProgram = "#version 110\nvoid main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n";

// Keeps only the 8-bit info lines, the kind that the failure test counts as the compile and link
// texts.
std::vector<std::string> Lines8(const LogRecorder& log) {
    std::vector<std::string> lines;
    for (const LogRecorder::Line& line : log.Lines())
        if (line.kind == LogRecorder::Kind::Info8) lines.push_back(line.bytes);
    return lines;
}

class GLSLTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        // The tests below need GLSL, so without it they stop here.
        ASSERT_TRUE(OpenGLCaps.glsl) << "the test driver offers GLSL";
        // Copied after the base SetUp has probed the caps and restored in TearDown, since several
        // tests clear cap flags.
        saved_caps_ = OpenGLCaps;
    }
    void TearDown() override {
        OpenGLCaps = saved_caps_;
        for (GLuint name : textures_) glDeleteTextures(1, &name);
        // Resets RenderState, so a program or blend setting left by one test does not reach the
        // next.
        ResetRenderState();
    }

    // A 1 x 1 alpha texture of the given level on a unit.
    void PlaneOnUnit(int unit, uint8_t level) {
        GLuint name = 0;
        glGenTextures(1, &name);
        textures_.push_back(name);
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // A 1 x 1 alpha texture; texture2D(...).a in the program reads this level back.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 1, 1, 0, GL_ALPHA, GL_UNSIGNED_BYTE, &level);
        // Unit 0 is made active again, so later texture calls don't land on this plane's unit.
        glActiveTexture(GL_TEXTURE0);
    }

    OpenGLCapsRecord saved_caps_{};
    std::vector<GLuint> textures_;
};

TEST_F(GLSLTest, PlanesProgramCompilesAndDraws) {
    ASSERT_GE(OpenGLCaps.texture_units, 3);
    LogRecorder log;
    GLSL glsl;
    // The constructor creates the program object, which is nonzero before any compile.
    ASSERT_NE(glsl.Program.Get(), 0u);
    ASSERT_TRUE(glsl.CompileFragment(kPlanesProgram));
    EXPECT_TRUE(log.Lines().empty()) << "a successful compile and link write nothing";
    // CompileFragment alone keeps no vertex shader.
    EXPECT_EQ(glsl.GetVertexShader(), GLSL::kNoShader);
    EXPECT_NE(glsl.GetFragmentShader(), GLSL::kNoShader);

    PlaneOnUnit(0, 255);
    PlaneOnUnit(1, 128);
    PlaneOnUnit(2, 0);
    // With blending off the fragment colour is written as computed, so the pixel read back equals
    // the plane levels.
    DisableBlend();
    ASSERT_TRUE(glsl.Use());
    EXPECT_EQ(RenderState.program, glsl.GetProgram());
    glsl.SetUniform1i("tex_y", 0);
    glsl.SetUniform1i("tex_u", 1);
    glsl.SetUniform1i("tex_v", 2);
    // A name absent from the program must cause no GL error, which the check at the end of the
    // test covers.
    glsl.SetUniform1i("not_in_the_program", 5);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex2f(10, 10);
    glTexCoord2f(1, 0), glVertex2f(30, 10);
    glTexCoord2f(1, 1), glVertex2f(30, 30);
    glTexCoord2f(0, 1), glVertex2f(10, 30);
    glEnd();
    // End leaves no program current, and RenderState records 0.
    glsl.End();
    EXPECT_EQ(RenderState.program, 0u);

    std::array<uint8_t, 4> pixel = test::ReadCanvasPixel(20, 20);
    EXPECT_EQ(pixel[0], 255);
    // The level 128 passes through the texture and the canvas, so one step of rounding is allowed.
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_EQ(test::ReadCanvasPixel(40, 40)[0], 0) << "nothing drawn outside the quad";
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

TEST_F(GLSLTest, FailuresLogTheDriversTextsAndReturnFalse) {
    struct Case {
        const char* name;
        const char* source;
        const char* logged;  // a piece of the compile text
    } cases[] = {
        {"undefined name", kBrokenProgram, "undefined_value"},
        {"percent in the text", kPercentProgram, "%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GLSL glsl;
        LogRecorder log;
        EXPECT_FALSE(glsl.CompileFragment(c.source));
        std::vector<std::string> lines = Lines8(log);
        ASSERT_EQ(lines.size(), 2u) << "the compile text, then the link text";
        // In the percent case the driver's text must reach the log with its "%" as it stands.
        EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        EXPECT_FALSE(lines[1].empty());
        for (const LogRecorder::Line& line : log.Lines()) EXPECT_EQ(line.code_page, 0);
    }
    // Drains the errors left by the failed compiles and links, so they don't reach the next test.
    test::TakeGLErrors();
}

TEST_F(GLSLTest, RecompilingReplacesTheShaders) {
    GLSL glsl;
    ASSERT_TRUE(glsl.Compile(kVertexProgram, kPlanesProgram));
    uint32_t vertex = glsl.GetVertexShader();
    ASSERT_TRUE(glIsShader(vertex));
    ASSERT_TRUE(glIsShader(glsl.GetFragmentShader()));

    // Compiling again deletes both earlier shaders: the old vertex name is no longer a shader, and
    // only the new fragment shader is attached.
    ASSERT_TRUE(glsl.CompileFragment(kPlanesProgram));
    EXPECT_FALSE(glIsShader(vertex)) << "the first shaders are deleted";
    EXPECT_EQ(glsl.GetVertexShader(), GLSL::kNoShader);
    GLint attached = 0;
    glGetProgramiv(glsl.GetProgram(), GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 1);

    // FreeShaders detaches and drops the shaders, while the program object stays.
    glsl.FreeShaders();
    EXPECT_EQ(glsl.GetFragmentShader(), GLSL::kNoShader);
    glGetProgramiv(glsl.GetProgram(), GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 0);
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

TEST_F(GLSLTest, SwitchedOffPartsAreSkipped) {
    // With vertex shaders switched off, Compile skips the vertex part and still succeeds on the
    // fragment part alone.
    OpenGLCaps.vertex_shader = false;
    GLSL glsl;
    EXPECT_TRUE(glsl.Compile(kVertexProgram, kPlanesProgram));
    EXPECT_EQ(glsl.GetVertexShader(), GLSL::kNoShader);
    EXPECT_NE(glsl.GetFragmentShader(), GLSL::kNoShader);
}

TEST_F(GLSLTest, DestroyingTheCurrentProgramLeavesNoneCurrent) {
    {
        GLSL glsl;
        ASSERT_TRUE(glsl.CompileFragment(kPlanesProgram));
        ASSERT_TRUE(glsl.Use());
        ASSERT_NE(RenderState.program, 0u);
    }
    // The destructor, run at the closing brace, must clear both RenderState's program and the
    // driver's current program.
    EXPECT_EQ(RenderState.program, 0u);
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);

    Shader plain;
    // A plain Shader has no program, so Use fails and End does nothing harmful.
    EXPECT_FALSE(plain.Use());
    plain.End();
}

TEST_F(GLSLTest, WithoutGLSLNothingHappens) {
    // With GLSL off no program is created, and each call below leaves GL untouched.
    OpenGLCaps.glsl = false;
    GLSL glsl;
    EXPECT_EQ(glsl.GetProgram(), 0u);
    EXPECT_FALSE(glsl.CompileFragment(kPlanesProgram));
    EXPECT_FALSE(glsl.Use());
    glsl.SetUniform1i("tex_y", 0);
    glsl.End();
    glsl.FreeShaders();
    EXPECT_EQ(RenderState.program, 0u);
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

// The probe run over a view that hides OpenGL 2.0 takes the ARB shader entry points, which have no
// glDeleteShader; the loader and the probe are set up again afterwards.
class GLSLOverARB : public GLSLTest {
protected:
    void SetUp() override {
        GLSLTest::SetUp();
        struct NoVersion2View : GlewLoaderView {
            bool HasFlag(const char* name) const override {
                // "GL_VERSION_" is 11 characters long, so name[11] is the major digit:
                // GL_VERSION_1_5 still passes, while 2.0 and later read as absent.
                if (std::strncmp(name, "GL_VERSION_", 11) == 0 && name[11] >= '2') return false;
                return GlewLoaderView::HasFlag(name);
            }
        } view;
        // Swallows the lines the probe logs.
        LogRecorder quiet;
        CheckOpenGLCaps(view);
    }
    void TearDown() override {
        // Sets the loader up again and probes the full driver, before the base TearDown restores
        // the saved caps.
        ASSERT_EQ(InitGLLoader(), static_cast<GLenum>(GLEW_OK));
        LogRecorder quiet;
        CheckOpenGLCaps();
        GLSLTest::TearDown();
    }
};

TEST_F(GLSLOverARB, OldShadersAreDetachedButStay) {
    ASSERT_TRUE(OpenGLCaps.glsl) << "the test driver offers the ARB shader objects";
    // Over ARB there is no glDeleteShader, so the wrapper can only detach the old shaders.
    ASSERT_EQ(glDeleteShader, nullptr);
    GLSL glsl;
    ASSERT_TRUE(glsl.CompileFragment(kPlanesProgram));
    uint32_t first = glsl.GetFragmentShader();
    ASSERT_TRUE(glsl.CompileFragment(kPlanesProgram));
    EXPECT_NE(glsl.GetFragmentShader(), first);
    GLint attached = 0;
    glGetProgramiv(glsl.GetProgram(), GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 1) << "the first shader is detached";
    GLint type = 0;
    glGetObjectParameterivARB(first, GL_OBJECT_TYPE_ARB, &type);
    EXPECT_EQ(type, GL_SHADER_OBJECT_ARB) << "and still exists";
    // The test deletes the detached shader itself, since the wrapper leaves it in place.
    glDeleteObjectARB(first);
    test::TakeGLErrors();
}

}  // namespace
}  // namespace qel

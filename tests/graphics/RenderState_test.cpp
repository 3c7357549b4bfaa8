/*
 * Tests the engine's cache of OpenGL state: a setter should send an OpenGL call only when it
 * changes the cached value, bad arguments should be logged instead of sent, and ResetRenderState
 * should put OpenGL and the cache back to known defaults. Most tests build CallCase tables for
 * ExpectCalls, which resets the cache, runs an unrecorded before step to set up state, then
 * compares the recorded calls of the act step with an exact expected list. The fixture saves and
 * restores the global capability record and vendor, because several cases change them to reach
 * other paths.
 */
#include "engine/graphics/RenderState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/graphics/OpenGLCaps.h"
#include "support/GLContext.h"
#include "support/GLRecorder.h"
#include "support/LogRecorder.h"

namespace qel {
namespace {

using test::Call;
using test::GLCall;
using test::GLRecorder;
using test::LogRecorder;
using Calls = std::vector<GLCall>;

// Supplies the name and target that the texture binding calls read, without creating any OpenGL
// texture.
struct FakeTexture {
    GLuint name;
    GLenum target;
    GLuint GetGLName() const { return name; }
    GLenum GetTarget() const { return target; }
};

// Each test may change the probe's results; they are put back afterwards.
class RenderStateTest : public test::GLTest {
protected:
    // Copies the probe results and vendor before the test body can overwrite them.
    void SetUp() override {
        test::GLTest::SetUp();
        saved_caps_ = OpenGLCaps;
        saved_vendor_ = OpenGLVendor;
    }
    // Capabilities and vendor are restored before unbinding and resetting, so those calls see the
    // real unit count and vendor. Leftover errors are then drained so they do not show up in the
    // next test.
    void TearDown() override {
        OpenGLCaps = saved_caps_;
        OpenGLVendor = saved_vendor_;
        UnbindAllTextures();
        ResetRenderState();
        test::TakeGLErrors();
    }

private:
    OpenGLCapsRecord saved_caps_{};
    std::int32_t saved_vendor_ = 0;
};

// calls is the whole expected sequence, in order, for act alone; whatever before sends is left
// out.
struct CallCase {
    const char* name;
    std::function<void()> before;  // not recorded
    std::function<void()> act;
    Calls calls;
};

// Every case starts from a reset cache with all textures unbound, so the cases do not depend on
// their order in the table.
void ExpectCalls(const std::vector<CallCase>& cases) {
    for (const CallCase& c : cases) {
        ResetRenderState();
        UnbindAllTextures();
        std::int32_t vendor = OpenGLVendor;
        if (c.before) c.before();
        {
            // The recorder lives only for the act step, so neither the reset above nor the vendor
            // restore below is recorded.
            GLRecorder recorder;
            c.act();
            EXPECT_EQ(recorder.Calls(), c.calls) << c.name;
        }
        // Undoes any vendor change made by the case's before step, such as the driver case in the
        // texture test.
        OpenGLVendor = vendor;
    }
}

TEST_F(RenderStateTest, BlendChangesAreSentOnlyWhenTheyChangeSomething) {
    BlendMode off;
    off.enabled = false;
    // off_other has different factors (mode 7) but is also disabled, so applying it after off
    // should send nothing.
    BlendMode off_other = off;
    off_other.Set(7);
    off_other.enabled = false;
    BlendMode add;
    add.Set(4);
    // add_again is a separate object with equal factors; the cache compares values, so applying it
    // after add sends nothing.
    BlendMode add_again = add;
    std::vector<CallCase> cases = {
        {"same factors twice", nullptr,
         [] {
             // The first call enables blending and sends the factors; the second matches the cache
             // and sends nothing.
             SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
             SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
         },
         {Call("glEnable", GL_BLEND), Call("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)}},
        {"after DisableBlend the same factors again", [] { SetBlendFunc(GL_ONE, GL_ONE); },
         [] {
             // DisableBlend keeps the cached factors, yet re-enabling sends glBlendFunc again even
             // though the factors are unchanged.
             DisableBlend();
             SetBlendFunc(GL_ONE, GL_ONE);
         },
         {Call("glDisable", GL_BLEND), Call("glEnable", GL_BLEND), Call("glBlendFunc", GL_ONE, GL_ONE)}},
        {"disabled after disabled, whatever the factors", [&] { ApplyBlendMode(&off); },
         [&] { ApplyBlendMode(&off_other); }, {}},
        {"two modes with equal factors", nullptr,
         [&] {
             add.Apply();
             add_again.Apply();
         },
         {Call("glEnable", GL_BLEND), Call("glBlendFunc", GL_SRC_ALPHA, GL_ONE)}},
        {"switching off keeps the factors, switching on sends them again", [&] { add.Apply(); },
         [&] {
             // ApplyBlendMode follows the same rule as DisableBlend: switching back on resends
             // glEnable and the factors.
             ApplyBlendMode(&off);
             add.Apply();
         },
         {Call("glDisable", GL_BLEND), Call("glEnable", GL_BLEND), Call("glBlendFunc", GL_SRC_ALPHA, GL_ONE)}},
        {"a numbered mode", nullptr, [] { SetBlendMode(7); },
         {Call("glEnable", GL_BLEND), Call("glBlendFunc", GL_ONE, GL_ONE)}},
        {"DisableBlend when off", nullptr, [] { DisableBlend(); }, {}},
    };
    ExpectCalls(cases);
}

TEST_F(RenderStateTest, SetBlendModeOutOfRangeLogsAndUsesModeOne) {
    LogRecorder log;
    // 12 is past the numbered modes, so one information line is logged and mode 1 is applied in
    // its place.
    SetBlendMode(12);
    EXPECT_EQ(log.Infos(), std::vector<std::u16string>{u"使用的混合模式超出范围,无意义"});
    EXPECT_TRUE(RenderState.blend.Is(1));
}

TEST_F(RenderStateTest, TextureBindsAreCachedPerUnit) {
    // Several cases use unit 1, so at least two units are needed.
    ASSERT_GE(OpenGLCaps.texture_units, 2);
    FakeTexture a{41, GL_TEXTURE_2D}, b{42, GL_TEXTURE_2D}, rect{43, GL_TEXTURE_RECTANGLE};
    // Same name and target as a, but a different object, to show that a deleted name binds again.
    FakeTexture a_again{41, GL_TEXTURE_2D};
    std::vector<CallCase> cases = {
        {"the same texture twice", nullptr,
         [&] {
             // The second bind matches the record for unit 0 and sends nothing.
             BindTexture(&a);
             BindTexture(&a);
         },
         {Call("glEnable", GL_TEXTURE_2D), Call("glBindTexture", GL_TEXTURE_2D, 41)}},
        {"another texture of the target", [&] { BindTexture(&a); }, [&] { BindTexture(&b); },
         {Call("glBindTexture", GL_TEXTURE_2D, 42)}},
        {"another texture on an ATI/AMD driver",
         [&] {
             // With the vendor set to ATI, switching textures on the same target disables and
             // re-enables that target before the bind.
             OpenGLVendor = kVendorATI;
             BindTexture(&a);
         },
         [&] { BindTexture(&b); },
         {Call("glDisable", GL_TEXTURE_2D), Call("glEnable", GL_TEXTURE_2D), Call("glBindTexture", GL_TEXTURE_2D, 42)}},
        {"another target", [&] { BindTexture(&a); }, [&] { BindTexture(&rect); },
         {Call("glDisable", GL_TEXTURE_2D), Call("glEnable", GL_TEXTURE_RECTANGLE),
          Call("glBindTexture", GL_TEXTURE_RECTANGLE, 43)}},
        {"unbinding where nothing is bound", nullptr,
         [] {
             // A null texture unbinds; with nothing bound, no call is sent. The static_cast picks
             // the typed overload.
             BindTextureUnit(0, nullptr);
             BindTextureUnit(3, static_cast<const FakeTexture*>(nullptr));
         },
         {}},
        {"unbinding a bound unit", [&] { BindTextureUnit(1, &a); }, [] { BindTextureUnit(1, nullptr); },
         {Call("glDisable", GL_TEXTURE_2D)}},
        {"binding on unit 1 selects it once", nullptr,
         [&] {
             // glActiveTexture is sent once, because the cache remembers that unit 1 is already
             // selected for the second bind.
             BindTextureUnit(1, &a);
             BindTextureUnit(1, &b);
         },
         {Call("glActiveTexture", GL_TEXTURE1), Call("glEnable", GL_TEXTURE_2D),
          Call("glBindTexture", GL_TEXTURE_2D, 41), Call("glBindTexture", GL_TEXTURE_2D, 42)}},
        {"after deleting the bound texture its name binds again", [&] { BindTexture(&a); },
         [&] {
             // Deleting the bound texture disables its target and clears the unit's record, so the
             // same name 41 is bound again instead of being skipped as cached.
             DeleteTexture(&a);
             BindTexture(&a_again);
         },
         {Call("glDisable", GL_TEXTURE_2D), Call("glDeleteTextures", 1, 41), Call("glEnable", GL_TEXTURE_2D),
          Call("glBindTexture", GL_TEXTURE_2D, 41)}},
        {"deleting a texture bound on unit 1", [&] { BindTextureUnit(1, &b); },
         [&] { DeleteTexture(&b); },
         {Call("glDisable", GL_TEXTURE_2D), Call("glDeleteTextures", 1, 42)}},
        {"deleting a texture that has no name", [&] { BindTextureUnit(1, &b); },
         [] { DeleteTexture(static_cast<const FakeTexture*>(nullptr)); DeleteTextureName(0); },
         {Call("glDeleteTextures", 1, 0)}},
        {"units outside the records", nullptr,
         [&] {
             // kTextureUnitRecords is one past the last recorded unit; that unit and -1 are
             // ignored without any OpenGL call.
             BindTextureUnit(kTextureUnitRecords, &a);
             BindTextureUnit(-1, &a);
             BindTextureUnit(kTextureUnitRecords, nullptr);
         },
         {}},
        {"unbinding all, from the last unit down", [&] {
             // The expected sweep goes from unit 1 down to unit 0. On each unit it disables all
             // four targets and binds 0, then unit 0 is selected again.
             BindTextureUnit(0, &a);
             BindTextureUnit(1, &b);
         },
         [] { UnbindAllTextures(); },
         {Call("glActiveTexture", GL_TEXTURE1), Call("glDisable", GL_TEXTURE_1D), Call("glDisable", GL_TEXTURE_2D),
          Call("glDisable", GL_TEXTURE_3D), Call("glDisable", GL_TEXTURE_RECTANGLE), Call("glBindTexture", GL_TEXTURE_2D, 0),
          Call("glActiveTexture", GL_TEXTURE0), Call("glDisable", GL_TEXTURE_1D), Call("glDisable", GL_TEXTURE_2D),
          Call("glDisable", GL_TEXTURE_3D), Call("glDisable", GL_TEXTURE_RECTANGLE), Call("glBindTexture", GL_TEXTURE_2D, 0),
          Call("glActiveTexture", GL_TEXTURE0)}},
    };
    // Set before the cases run, so the rectangle target can be bound and is part of the unbind
    // sweep.
    OpenGLCaps.texture_rectangle = true;
    ExpectCalls(cases);
    // After the last case the cache's active unit is back at 0.
    EXPECT_EQ(RenderState.active_texture_unit, 0);
}

TEST_F(RenderStateTest, UnitsOutsideTheRecordsAreLogged) {
    LogRecorder log;
    FakeTexture a{41, GL_TEXTURE_2D};
    // A unit past the records logs exactly one error.
    BindTextureUnit(kTextureUnitRecords, &a);
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(RenderStateTest, WithOneTextureUnitNoUnitIsSelected) {
    // The reset reads the new count, so it must come after the count is changed.
    OpenGLCaps.texture_units = 1;
    ResetRenderState();
    FakeTexture a{41, GL_TEXTURE_2D};
    GLRecorder recorder;
    // With one unit, selecting unit 2 is refused: the cached unit stays 0 and no glActiveTexture
    // is sent.
    SetActiveTextureUnit(2);
    EXPECT_EQ(RenderState.active_texture_unit, 0);
    BindTexture(&a);
    // With a single unit, no unit is selected, and only the bound GL_TEXTURE_2D target is disabled
    // before binding 0.
    UnbindAllTextures();
    EXPECT_EQ(recorder.Calls(), (Calls{Call("glEnable", GL_TEXTURE_2D), Call("glBindTexture", GL_TEXTURE_2D, 41),
                                       Call("glDisable", GL_TEXTURE_2D), Call("glBindTexture", GL_TEXTURE_2D, 0)}));
}

TEST_F(RenderStateTest, MatrixPushesAreCountedAgainstTheStackDepth) {
    // The stack already holds one matrix, so with a maximum of 4, pushes 1 to 3 pass and the 4th
    // logs one error.
    OpenGLCaps.max_modelview_stack_depth = 4;
    LogRecorder log;
    for (int i = 0; i < 4; ++i) {
        PushMatrix(GL_MODELVIEW);
        EXPECT_EQ(log.Errors().size(), i == 3 ? 1u : 0u) << "push " << i + 1;
    }
    EXPECT_EQ(log.Errors().back(), u"Model View Matrix 超出最大深度级别了!");
    log.Clear();
    // The 4th push was counted despite its error, so five pops take the count from 4 to -1. Only
    // the 5th pop logs, and it is still sent, so OpenGL raises its own underflow.
    for (int i = 0; i < 5; ++i) PopMatrix(GL_MODELVIEW);
    EXPECT_EQ(log.Errors(), std::vector<std::u16string>{u"Model View Matrix 已空！"});
    EXPECT_EQ(RenderState.modelview_depth, -1);
    // OpenGL reports its own underflow.
    EXPECT_EQ(test::TakeGLErrors(), std::vector<GLenum>{GL_STACK_UNDERFLOW});
}

TEST_F(RenderStateTest, EachStackHasItsOwnLines) {
    struct Case {
        GLenum mode;
        // A pointer to a member lets one loop set whichever stack's maximum the case names.
        std::int32_t OpenGLCapsRecord::*maximum;
        const char16_t* overflow;
        const char16_t* underflow;
    } cases[] = {
        {GL_PROJECTION, &OpenGLCapsRecord::max_projection_stack_depth, u"Projection Matrix 超出最大深度级别了!",
         u"Projection Matrix 已空！"},
        {GL_TEXTURE, &OpenGLCapsRecord::max_texture_stack_depth, u"Texture Matrix 超出最大深度级别了!",
         u"Texture Matrix 已空！"},
    };
    for (const Case& c : cases) {
        // A maximum of 1 means the single push overflows and the second pop underflows, each
        // logging the line for that stack.
        OpenGLCaps.*c.maximum = 1;
        LogRecorder log;
        PushMatrix(c.mode);
        PopMatrix(c.mode);
        PopMatrix(c.mode);
        EXPECT_EQ(log.Errors(), (std::vector<std::u16string>{c.overflow, c.underflow}));
        // OpenGL's underflow error and the counts are cleared before the next stack is tried.
        test::TakeGLErrors();
        ResetRenderState();
    }
}

TEST_F(RenderStateTest, WrongMatrixModesAreLoggedAndNotSent) {
    LogRecorder log;
    GLRecorder recorder;
    // GL_COLOR is not one of the three handled stacks: each call logs the same error, sends
    // nothing and moves no depth counter.
    SetMatrixMode(GL_COLOR);
    PushMatrix(GL_COLOR);
    PopMatrix(GL_COLOR);
    EXPECT_EQ(log.Errors(), std::vector<std::u16string>(3, u"设置Matrix模式不正确！"));
    EXPECT_TRUE(recorder.Calls().empty());
    EXPECT_EQ(RenderState.modelview_depth + RenderState.projection_depth + RenderState.texture_depth, 0);
}

TEST_F(RenderStateTest, MatrixAndLineCalls) {
    std::vector<CallCase> cases = {
        {"the mode is sent once", nullptr,
         [] {
             // The repeated mode matches the cache, and loading identity on the current mode sends
             // no mode switch.
             SetMatrixMode(GL_PROJECTION);
             SetMatrixMode(GL_PROJECTION);
             LoadIdentityMatrix(GL_PROJECTION);
         },
         {Call("glMatrixMode", GL_PROJECTION), Call("glLoadIdentity")}},
        {"reset pops the counted pushes and leaves the mode unknown",
         [] {
             // Two counted pushes mean the reset must send two glPopMatrix on the modelview stack.
             PushMatrix(GL_MODELVIEW);
             PushMatrix(GL_MODELVIEW);
         },
         [] {
             // Going by the expected list, the reset loads identity on each stack and pops
             // modelview once per counted push. It leaves the cached mode unknown, so GL_TEXTURE
             // is sent again although it was the last mode selected.
             ResetMatrixStacks();
             SetMatrixMode(GL_TEXTURE);
         },
         {Call("glMatrixMode", GL_PROJECTION), Call("glLoadIdentity"), Call("glMatrixMode", GL_MODELVIEW),
          Call("glPopMatrix"), Call("glPopMatrix"), Call("glLoadIdentity"), Call("glMatrixMode", GL_TEXTURE),
          Call("glLoadIdentity"), Call("glMatrixMode", GL_TEXTURE)}},
        {"line width only when it changes", nullptr,
         [] {
             // 1.0 matches the cached width after reset, so only the change to 2.0 is sent.
             SetLineWidth(1.0f);
             SetLineWidth(2.0f);
             SetLineWidth(2.0f);
         },
         {Call("glLineWidth", 2.0)}},
        {"line smoothing every time", nullptr,
         [] {
             // Smoothing and its hint are sent on every enable. DisableLineStipple sends nothing
             // because stipple is cached as off.
             EnableLineSmooth();
             EnableLineSmooth();
             DisableLineSmooth();
             DisableLineStipple();
         },
         {Call("glEnable", GL_LINE_SMOOTH), Call("glHint", GL_LINE_SMOOTH_HINT, GL_NICEST), Call("glEnable", GL_LINE_SMOOTH),
          Call("glHint", GL_LINE_SMOOTH_HINT, GL_NICEST), Call("glDisable", GL_LINE_SMOOTH)}},
        {"depth, depth writes and culling", nullptr,
         [] {
             // Depth test and depth mask are cached; culling is off after reset, so
             // DisableCullFace sends nothing.
             EnableDepthTest();
             EnableDepthTest();
             DisableDepthTest();
             DisableDepthTest();
             EnableDepthMask();
             EnableDepthMask();
             DisableCullFace();
         },
         {Call("glEnable", GL_DEPTH_TEST), Call("glDisable", GL_DEPTH_TEST), Call("glDepthMask", GL_TRUE)}},
    };
    ExpectCalls(cases);
}

TEST_F(RenderStateTest, NaNLineWidthIsAlwaysSent) {
    GLRecorder recorder;
    // NaN compares unequal to everything, including a cached NaN, so both calls reach OpenGL.
    SetLineWidth(std::numeric_limits<float>::quiet_NaN());
    SetLineWidth(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(recorder.Calls("glLineWidth").size(), 2u);
    test::TakeGLErrors();
}

TEST_F(RenderStateTest, ScissorRectanglesCountRowsFromTheTop) {
    // Rows are counted from the top of a 600-high canvas, so the OpenGL y is 600 - y - height: (0,
    // 0, 100, 50) gives 550, and (10, 20, 30, 40) gives 540.
    SetCanvasSize(800, 600);
    std::vector<CallCase> cases = {
        {"first rectangle switches scissoring on", nullptr, [] { SetScissor(0, 0, 100, 50); },
         {Call("glEnable", GL_SCISSOR_TEST), Call("glScissor", 0, 550, 100, 50)}},
        {"the same rectangle again", [] { SetScissor(0, 0, 100, 50); }, [] { SetScissor(0, 0, 100, 50); }, {}},
        {"another rectangle", [] { SetScissor(0, 0, 100, 50); },
         [] {
             // The array holds x, y, width and height, in that order.
             const std::int32_t rect[4] = {10, 20, 30, 40};
             SetScissorRect(rect);
         },
         {Call("glScissor", 10, 540, 30, 40)}},
    };
    ExpectCalls(cases);
}

TEST_F(RenderStateTest, ScissorLimitsAClearToTheCanvasRectangle) {
    // The rectangle covers columns 10..14 and rows 20..24 from the top: row 22 is cleared white,
    // while rows 26 and 19 lie outside and stay zero.
    SetScissor(10, 20, 5, 5);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(test::ReadCanvasPixel(12, 22), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(test::ReadCanvasPixel(12, 26), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(test::ReadCanvasPixel(12, 19), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

TEST_F(RenderStateTest, ClientArraysByIndex) {
    // Index 0 is unused; indexes 1 to 7 map to these client states in order.
    const GLenum states[8] = {0, GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY,
                              GL_SECONDARY_COLOR_ARRAY, GL_FOG_COORDINATE_ARRAY, GL_INDEX_ARRAY};
    for (int index = 1; index <= 7; ++index) {
        GLRecorder recorder;
        // The repeated enable and disable hit the cache, so each state sees one call of each kind.
        EnableClientArray(index);
        EnableClientArray(index);
        EXPECT_TRUE(glIsEnabled(states[index])) << index;
        DisableClientArray(index);
        DisableClientArray(index);
        EXPECT_EQ(recorder.Calls(), (Calls{Call("glEnableClientState", states[index]),
                                           Call("glDisableClientState", states[index])}))
            << index;
    }
    LogRecorder log;
    GLRecorder recorder;
    // 0 and 8 lie outside 1..7, so each logs an information line and sends nothing.
    EnableClientArray(0);
    DisableClientArray(8);
    EXPECT_EQ(log.Infos(), (std::vector<std::u16string>{u"未知的OpenGL客户端状态开启<0>", u"未知的OpenGL客户端状态开启<8>"}));
    EXPECT_TRUE(recorder.Calls().empty());
}

TEST_F(RenderStateTest, BuffersAndPrograms) {
    ASSERT_TRUE(OpenGLCaps.vbo);
    ASSERT_TRUE(OpenGLCaps.glsl);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    GLuint program = glCreateProgram();
    std::vector<CallCase> cases = {
        {"binding the bound buffer", [&] { BindArrayBuffer(buffer); },
         [&] { EXPECT_FALSE(BindArrayBuffer(buffer)); }, {}},
        {"unbinding when nothing is bound", nullptr, [] { UnbindArrayBuffer(); }, {}},
        {"deleting the bound buffer", [&] { BindArrayBuffer(buffer); },
         [&] { DeleteArrayBuffer(buffer); },
         {Call("glBindBuffer", GL_ARRAY_BUFFER, 0), Call("glDeleteBuffers", 1, buffer)}},
        {"the same program twice", nullptr,
         [&] {
             UseProgram(program);
             UseProgram(program);
             UnuseProgram();
             UnuseProgram();
         },
         {Call("glUseProgram", program), Call("glUseProgram", 0)}},
        {"deleting the current program", [&] { UseProgram(program); },
         [&] { DeleteProgram(program); },
         {Call("glUseProgram", 0), Call("glDeleteProgram", program)}},
    };
    ExpectCalls(cases);
    GLRecorder recorder;
    // A bind that sends a call returns true.
    EXPECT_TRUE(BindArrayBuffer(7));
    EXPECT_EQ(recorder.Calls(), (Calls{Call("glBindBuffer", GL_ARRAY_BUFFER, 7)}));
    // The unlinked program cannot be used; only the calls matter here.
    test::TakeGLErrors();
}

TEST_F(RenderStateTest, ResetPutsOpenGLBackToTheDefaults) {
    // Alignments and the states below are set away from their defaults, some straight through
    // OpenGL past the cache, to show the reset sends its defaults and does not trust the cache.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    EnableDepthTest();
    EnableDepthMask();
    SetBlendMode(4);
    SetScissor(1, 2, 3, 4);
    EnableClientArray(1);
    FakeTexture a{41, GL_TEXTURE_2D};
    BindTextureUnit(1, &a);
    BindArrayBuffer(5);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_TEXTURE_GEN_S);
    PushMatrix(GL_MODELVIEW);

    ResetRenderState();

    struct Query {
        GLenum name;
        GLint value;
    } queries[] = {
        {GL_PACK_ALIGNMENT, 1}, {GL_UNPACK_ALIGNMENT, 1}, {GL_BLEND, 0}, {GL_DEPTH_TEST, 0},
        {GL_DEPTH_WRITEMASK, 0}, {GL_SCISSOR_TEST, 0}, {GL_CULL_FACE, 0}, {GL_ALPHA_TEST, 0},
        {GL_TEXTURE_GEN_S, 0}, {GL_LINE_SMOOTH, 0}, {GL_LINE_STIPPLE, 0}, {GL_POINT_SMOOTH, 1},
        {GL_VERTEX_ARRAY, 0}, {GL_ARRAY_BUFFER_BINDING, 0}, {GL_CURRENT_PROGRAM, 0},
        {GL_ACTIVE_TEXTURE, GL_TEXTURE0}, {GL_MATRIX_MODE, GL_TEXTURE}, {GL_MODELVIEW_STACK_DEPTH, 1},
        {GL_POINT_SMOOTH_HINT, GL_NICEST}, {GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST},
    };
    for (const Query& q : queries) {
        // -1 stays in place if the query writes nothing.
        GLint value = -1;
        glGetIntegerv(q.name, &value);
        EXPECT_EQ(value, q.value) << std::hex << q.name;
    }
    // Texture enables are per unit, so unit 1 is selected to query it, then unit 0 is restored.
    glActiveTexture(GL_TEXTURE1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glActiveTexture(GL_TEXTURE0);

    // 0 marks the cached mode as unknown even though OpenGL is left in GL_TEXTURE mode.
    EXPECT_EQ(RenderState.matrix_mode, 0u);
    EXPECT_EQ(RenderState.modelview_depth, 0);
    EXPECT_FALSE(RenderState.blend.enabled);
    // Mode 4 set GL_ONE as the destination; the reset turns blending off but keeps the factors.
    EXPECT_EQ(RenderState.blend.destination, static_cast<std::uint32_t>(GL_ONE));  // factors kept
    EXPECT_FALSE(RenderState.depth_mask);
    EXPECT_FALSE(RenderState.scissor);
    EXPECT_FALSE(RenderState.client_array[1]);
    EXPECT_EQ(RenderState.texture_unit_binding[1].name, 0u);
    // The unit's name is cleared, but its target record stays GL_TEXTURE_2D.
    EXPECT_EQ(RenderState.texture_unit_binding[1].target, static_cast<GLenum>(GL_TEXTURE_2D));
    EXPECT_EQ(RenderState.line_width, 1.0f);
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

TEST(CanvasSize, WindowAndCanvasAreKeptApart) {
    // Window and canvas sizes are set apart and must stay apart; both are put back to the test
    // defaults at the end.
    SetWindowSize(1024, 768);
    SetCanvasSize(640, 480);
    EXPECT_EQ(GetWindowWidth(), 1024);
    EXPECT_EQ(GetWindowHeight(), 768);
    EXPECT_EQ(GetCanvasWidth(), 640);
    EXPECT_EQ(GetCanvasHeight(), 480);
    SetWindowSize(test::kCanvasWidth, test::kCanvasHeight);
    SetCanvasSize(test::kCanvasWidth, test::kCanvasHeight);
}

}  // namespace
}  // namespace qel

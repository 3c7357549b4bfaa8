/*
 * Keeps a shadow of OpenGL state in RenderState, and keeps the window and canvas sizes and the
 * scissor bound in file-local variables. Each setter compares its argument with the shadow,
 * records the new value and calls OpenGL only on a change. ResetRenderState writes OpenGL and the
 * shadow together without comparing, so it brings them back in line whatever came before. Matrix
 * pushes and pops are counted per stack, so overflow is logged and ResetMatrixStacks knows how
 * many to pop. Scissor rectangles pass through ApplyScissor, which cuts them to the bound and
 * turns canvas rows into OpenGL rows.
 */
#include "engine/graphics/RenderState.h"

#include <algorithm>
#include <cmath>

#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/OpenGLCaps.h"

namespace qel {

namespace {

// Zero until set, and only the setters below change them. The canvas height turns canvas rows into
// OpenGL's bottom-up rows in the scissor code.
int window_width = 0;
int window_height = 0;
int canvas_width = 0;
int canvas_height = 0;

bool IsMatrixMode(GLenum mode) {
    return mode == GL_MODELVIEW || mode == GL_PROJECTION || mode == GL_TEXTURE;
}

// Everything PushMatrix and PopMatrix need for one stack: its counter in RenderState, OpenGL's
// depth limit from OpenGLCaps and the two log messages.
struct MatrixStack {
    std::int32_t* depth;
    std::int32_t maximum;
    const char16_t* overflow;
    const char16_t* underflow;
};

// Every caller passes one of the three modes, so the default branch is reached only for
// GL_TEXTURE.
MatrixStack StackOf(GLenum mode) {
    switch (mode) {
    case GL_MODELVIEW:
        return {&RenderState.modelview_depth, OpenGLCaps.max_modelview_stack_depth,
                u"Model View Matrix 超出最大深度级别了!", u"Model View Matrix 已空！"};
    case GL_PROJECTION:
        return {&RenderState.projection_depth, OpenGLCaps.max_projection_stack_depth,
                u"Projection Matrix 超出最大深度级别了!", u"Projection Matrix 已空！"};
    default:
        return {&RenderState.texture_depth, OpenGLCaps.max_texture_stack_depth,
                u"Texture Matrix 超出最大深度级别了!", u"Texture Matrix 已空！"};
    }
}

// Guards the index into texture_unit_binding: unit 32 or -1 is logged and refused.
bool HasUnitRecord(int unit) {
    if (unit >= 0 && unit < kTextureUnitRecords) return true;
    LogError(u"贴图单元<%d>超出范围", unit);
    return false;
}

// 3D textures come with OpenGL 1.2 or the EXT extension; without either, disabling that target is
// not attempted.
bool HasTexture3D() { return GLEW_VERSION_1_2 || GLEW_EXT_texture3D; }

// Every texture target the engine enables, switched off on the active unit.
void DisableTextureTargets() {
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    if (HasTexture3D()) glDisable(GL_TEXTURE_3D);
    if (OpenGLCaps.texture_rectangle) glDisable(GL_TEXTURE_RECTANGLE);
}

// The units the per-unit loops walk: the driver's, within the cache's records.
int UnitCount() {
    // A driver that reports 48 units is walked only to 32, and one that reports 0 still gets unit
    // 0.
    int units = OpenGLCaps.texture_units;
    if (units > kTextureUnitRecords) units = kTextureUnitRecords;
    return units < 1 ? 1 : units;
}

GLenum ClientStateOf(int index) {
    // Indexed by client array index; entry 0 only fills the slot, since SwitchClientArray refuses
    // index 0.
    static const GLenum states[8] = {0,
                                     GL_VERTEX_ARRAY,
                                     GL_TEXTURE_COORD_ARRAY,
                                     GL_COLOR_ARRAY,
                                     GL_NORMAL_ARRAY,
                                     GL_SECONDARY_COLOR_ARRAY,
                                     GL_FOG_COORDINATE_ARRAY,
                                     GL_INDEX_ARRAY};
    return states[index];
}

void SwitchClientArray(int index, bool on) {
    if (index < 1 || index > 7) {
        LogInfo(u"未知的OpenGL客户端状态开启<%d>", index);
        return;
    }
    if (RenderState.client_array[index] == on) return;
    RenderState.client_array[index] = on;
    if (on) glEnableClientState(ClientStateOf(index));
    else glDisableClientState(ClientStateOf(index));
}

}  // namespace

int GetCanvasWidth() { return canvas_width; }
int GetCanvasHeight() { return canvas_height; }
int GetWindowWidth() { return window_width; }
int GetWindowHeight() { return window_height; }

void SetWindowSize(int width, int height) {
    window_width = width;
    window_height = height;
}

void SetCanvasSize(int width, int height) {
    canvas_width = width;
    canvas_height = height;
}

// ---- matrices

void SetMatrixMode(GLenum mode) {
    if (!IsMatrixMode(mode)) {
        LogError(u"设置Matrix模式不正确！");
        return;
    }
    // matrix_mode 0, left by ResetMatrixStacks, never equals a valid mode, so the first call
    // afterwards reaches OpenGL.
    if (mode == RenderState.matrix_mode) return;
    RenderState.matrix_mode = mode;
    glMatrixMode(mode);
}

void PushMatrix(GLenum mode) {
    if (!IsMatrixMode(mode)) {
        LogError(u"设置Matrix模式不正确！");
        return;
    }
    MatrixStack stack = StackOf(mode);
    // OpenGL still gets the push, and reports its own stack error.
    if (++*stack.depth >= stack.maximum) LogError(u"%s", stack.overflow);
    // glPushMatrix acts on the current mode, so the mode is set first.
    SetMatrixMode(mode);
    glPushMatrix();
}

void PopMatrix(GLenum mode) {
    if (!IsMatrixMode(mode)) {
        LogError(u"设置Matrix模式不正确！");
        return;
    }
    MatrixStack stack = StackOf(mode);
    // An extra pop leaves the counter negative; ResetMatrixStacks then pops nothing for that stack
    // and sets it back to 0.
    if (--*stack.depth < 0) LogError(u"%s", stack.underflow);
    SetMatrixMode(mode);
    glPopMatrix();
}

void LoadIdentityMatrix(GLenum mode) {
    SetMatrixMode(mode);
    glLoadIdentity();
}

void ResetMatrixStacks() {
    RenderState.matrix_mode = 0;
    for (GLenum mode : {GLenum(GL_PROJECTION), GLenum(GL_MODELVIEW), GLenum(GL_TEXTURE)}) {
        // Calls glMatrixMode directly: the cache was just cleared, and each pop and identity must
        // reach the stack of this mode.
        glMatrixMode(mode);
        std::int32_t* depth = StackOf(mode).depth;
        for (std::int32_t i = 0; i < *depth; ++i) glPopMatrix();
        *depth = 0;
        glLoadIdentity();
    }
}

// ---- lines

void EnableLineSmooth() {
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
}

void DisableLineSmooth() { glDisable(GL_LINE_SMOOTH); }

void SetLineWidth(float width) {
    // A NaN compares unequal to everything, so it is always sent.
    if (width == RenderState.line_width) return;
    RenderState.line_width = width;
    glLineWidth(width);
}

void DisableLineStipple() {
    if (!RenderState.line_stipple) return;
    RenderState.line_stipple = false;
    glDisable(GL_LINE_STIPPLE);
}

// ---- textures

void SetActiveTextureUnit(int unit) {
    // With a single unit, glActiveTexture is never called and the cached unit stays as it was;
    // BindingUnit then uses unit 0.
    if (unit == RenderState.active_texture_unit || OpenGLCaps.texture_units <= 1) return;
    RenderState.active_texture_unit = unit;
    glActiveTexture(GL_TEXTURE0 + unit);
}

void BindTextureUnit(int unit, std::nullptr_t) {
    if (!HasUnitRecord(unit)) return;
    TextureUnitBinding& e = RenderState.texture_unit_binding[unit];
    // Only the name is cleared and the target stays recorded. No bind of 0 is made, so OpenGL
    // still holds the texture with its target disabled.
    if (e.name == 0) return;
    SetActiveTextureUnit(unit);
    glDisable(e.target);
    e.name = 0;
}

void BindTextureUnit(int unit, GLenum target, GLuint name) {
    if (!HasUnitRecord(unit)) return;
    TextureUnitBinding& e = RenderState.texture_unit_binding[unit];
    // Same target, already on: only the texture changes. The target needs no glEnable, since a
    // non-zero name means it was left on.
    if (e.name != 0 && target == e.target) {
        if (name == e.name) return;
        e.name = name;
        SetActiveTextureUnit(unit);
        // These drivers keep sampling the old texture unless the target is switched off and on.
        if (OpenGLVendor == kVendorATI) {
            glDisable(e.target);
            glEnable(e.target);
        }
        glBindTexture(e.target, e.name);
        return;
    }
    // A different target was on; switching it off first leaves only the new one enabled on the
    // unit.
    if (e.name != 0) {
        SetActiveTextureUnit(unit);
        glDisable(e.target);
    }
    SetActiveTextureUnit(unit);
    e.target = target;
    e.name = name;
    glEnable(e.target);
    glBindTexture(e.target, e.name);
}

namespace {
// SetActiveTextureUnit leaves the cached unit alone when there is a single unit, so unit 0 is used
// there whatever the cache holds.
int BindingUnit() { return OpenGLCaps.texture_units > 1 ? RenderState.active_texture_unit : 0; }
}  // namespace

void BindTexture(GLenum target, GLuint name) { BindTextureUnit(BindingUnit(), target, name); }

void UnbindTexture() { BindTextureUnit(BindingUnit(), nullptr); }

void UnbindAllTextures() {
    if (OpenGLCaps.texture_units > 1) {
        // Units whose record has target 0 never had a texture and are skipped. The others get
        // every target switched off, not just the recorded one, and 0 bound to the recorded
        // target. glActiveTexture is called directly, and the cache is set to unit 0 at the end,
        // which is the unit left active.
        for (int unit = UnitCount() - 1; unit >= 0; --unit) {
            TextureUnitBinding& e = RenderState.texture_unit_binding[unit];
            if (e.target == 0) continue;
            glActiveTexture(GL_TEXTURE0 + unit);
            DisableTextureTargets();
            glBindTexture(e.target, 0);
            e.name = 0;
        }
        glActiveTexture(GL_TEXTURE0);
        RenderState.active_texture_unit = 0;
        return;
    }
    TextureUnitBinding& e = RenderState.texture_unit_binding[0];
    if (e.target == 0) return;
    glDisable(e.target);
    glBindTexture(e.target, 0);
    e.name = 0;
}

void DeleteTextureName(GLuint name) {
    // Name 0 is no texture: matched against the records it would switch off every free unit,
    // and glDisable of a unit's target 0 is an OpenGL error.
    for (int unit = 0; name != 0 && unit < UnitCount(); ++unit) {
        TextureUnitBinding& e = RenderState.texture_unit_binding[unit];
        if (e.name != name) continue;
        SetActiveTextureUnit(unit);
        glDisable(e.target);
        e.name = 0;
    }
    // OpenGL ignores a zero name, so deleting 0 does nothing there.
    glDeleteTextures(1, &name);
}

// ---- blending

void ApplyBlendMode(const BlendMode* mode) {
    // Null changes nothing. Turning blending off keeps the cached factors, but turning it on
    // always resends them. For example, if the cache is on with SRC_ALPHA and ONE_MINUS_SRC_ALPHA
    // and the same is asked, no call is made; if the cache is off and on is asked, glEnable and
    // glBlendFunc are both called.
    if (mode == nullptr) return;
    BlendMode& cached = RenderState.blend;
    if (mode->enabled == cached.enabled) {
        if (!mode->enabled) return;
        if (mode->source == cached.source && mode->destination == cached.destination) return;
    } else if (!mode->enabled) {
        cached.enabled = false;
        glDisable(GL_BLEND);
        return;
    } else {
        cached.enabled = true;
        glEnable(GL_BLEND);
    }
    cached.source = mode->source;
    cached.destination = mode->destination;
    glBlendFunc(cached.source, cached.destination);
}

void SetBlendMode(int number) {
    BlendMode mode;
    mode.Set(number);
    ApplyBlendMode(&mode);
}

void SetBlendFunc(GLenum source, GLenum destination) {
    BlendMode& cached = RenderState.blend;
    // Unlike ApplyBlendMode, this always leaves blending on.
    if (cached.enabled && cached.source == source && cached.destination == destination) return;
    if (!cached.enabled) {
        cached.enabled = true;
        glEnable(GL_BLEND);
    }
    cached.source = source;
    cached.destination = destination;
    glBlendFunc(source, destination);
}

void DisableBlend() {
    if (!RenderState.blend.enabled) return;
    RenderState.blend.enabled = false;
    glDisable(GL_BLEND);
}

// ---- scissor, depth, culling

namespace {

// Kept here, outside RenderState; ResetRenderState reads the bound but never clears it.
bool scissor_bounded = false;
std::int32_t scissor_bound[4] = {};
bool scissor_by_bound = false;  // the bound turned scissoring on, and no rectangle was set since

// The cached rectangle, within the bound while there is one.
void ApplyScissor() {
    // Rectangle (10, 20, 100, 50) in bound (0, 0, 60, 40) becomes left 10, top 20, right 60 and
    // bottom 40, so 50 x 20; with canvas height 600, OpenGL gets (10, 560, 50, 20). Rectangles
    // that do not meet the bound get width or height 0, which cuts away everything.
    const std::int32_t* rect = RenderState.scissor_rect;
    std::int32_t left = rect[0], top = rect[1], right = rect[0] + rect[2], bottom = rect[1] + rect[3];
    if (scissor_bounded) {
        left = std::max(left, scissor_bound[0]);
        top = std::max(top, scissor_bound[1]);
        right = std::min(right, scissor_bound[0] + scissor_bound[2]);
        bottom = std::min(bottom, scissor_bound[1] + scissor_bound[3]);
    }
    const std::int32_t width = std::max(right - left, 0), height = std::max(bottom - top, 0);
    // OpenGL counts rows from the bottom; the canvas from the top.
    glScissor(left, GetCanvasHeight() - (top + height), width, height);
}

// Scissoring on over the whole canvas, for the bound to cut.
void ScissorByBound() {
    if (!RenderState.scissor) {
        glEnable(GL_SCISSOR_TEST);
        RenderState.scissor = true;
    }
    // The whole canvas met with the bound is the bound itself.
    std::int32_t* rect = RenderState.scissor_rect;
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = GetCanvasWidth();
    rect[3] = GetCanvasHeight();
    scissor_by_bound = true;
    ApplyScissor();
}

}  // namespace

void SetScissor(int x, int y, int width, int height) {
    std::int32_t* rect = RenderState.scissor_rect;
    // Cleared even when nothing else changes: a rectangle set explicitly, even the same one, keeps
    // scissoring on when the bound is lifted.
    scissor_by_bound = false;
    if (RenderState.scissor && rect[0] == x && rect[1] == y && rect[2] == width && rect[3] == height)
        return;
    if (!RenderState.scissor) {
        glEnable(GL_SCISSOR_TEST);
        RenderState.scissor = true;
    }
    rect[0] = x;
    rect[1] = y;
    rect[2] = width;
    rect[3] = height;
    ApplyScissor();
}

void BoundScissor(const std::int32_t* rect) {
    if (rect != nullptr) {
        // A new bound replaces the old one; bounds do not nest.
        std::copy(rect, rect + 4, scissor_bound);
        scissor_bounded = true;
        if (RenderState.scissor) ApplyScissor();
        else ScissorByBound();
        return;
    }
    if (!scissor_bounded) return;
    scissor_bounded = false;
    if (scissor_by_bound) {
        scissor_by_bound = false;
        RenderState.scissor = false;
        glDisable(GL_SCISSOR_TEST);
    } else if (RenderState.scissor) {
        ApplyScissor();
    }
}

bool IsOutsideScissorBound(double left, double top, double right, double bottom) {
    if (!scissor_bounded) return false;
    // Each corner goes through modelview and projection, which are column-major as glGetDoublev
    // returns them, with z taken as 0 and w as 1. It then goes through the perspective divide, the
    // viewport mapping and the change to canvas rows, and the box around the four results is
    // tested.
    double modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double low_x = 0, low_y = 0, high_x = 0, high_y = 0;
    const double corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (int k = 0; k < 4; ++k) {
        double eye[4], clip[4];
        for (int row = 0; row < 4; ++row)
            eye[row] = modelview[row] * corners[k][0] + modelview[4 + row] * corners[k][1] + modelview[12 + row];
        for (int row = 0; row < 4; ++row)
            clip[row] = projection[row] * eye[0] + projection[4 + row] * eye[1] + projection[8 + row] * eye[2] +
                        projection[12 + row] * eye[3];
        if (!(clip[3] > 0)) return false;  // behind the eye: not told apart here
        const double x = viewport[0] + (clip[0] / clip[3] + 1) * 0.5 * viewport[2];
        // Canvas rows from the top.
        const double y = GetCanvasHeight() - (viewport[1] + (clip[1] / clip[3] + 1) * 0.5 * viewport[3]);
        low_x = k == 0 ? x : std::min(low_x, x), high_x = k == 0 ? x : std::max(high_x, x);
        low_y = k == 0 ? y : std::min(low_y, y), high_y = k == 0 ? y : std::max(high_y, y);
    }
    // The bound is widened by one pixel on each side: a box ending at x 9 beside a bound starting
    // at 10 is outside, and one ending at 9.5 is not.
    return high_x + 1 <= scissor_bound[0] || low_x - 1 >= scissor_bound[0] + scissor_bound[2] ||
           high_y + 1 <= scissor_bound[1] || low_y - 1 >= scissor_bound[1] + scissor_bound[3];
}

void SetScissorRect(const std::int32_t rect[4]) { SetScissor(rect[0], rect[1], rect[2], rect[3]); }

void EnableDepthTest() {
    if (RenderState.depth_test) return;
    RenderState.depth_test = true;
    glEnable(GL_DEPTH_TEST);
}

void DisableDepthTest() {
    if (!RenderState.depth_test) return;
    RenderState.depth_test = false;
    glDisable(GL_DEPTH_TEST);
}

void EnableDepthMask() {
    if (RenderState.depth_mask) return;
    RenderState.depth_mask = true;
    glDepthMask(GL_TRUE);
}

void DisableCullFace() {
    if (!RenderState.cull_face) return;
    RenderState.cull_face = false;
    glDisable(GL_CULL_FACE);
}

// ---- buffers and programs

bool BindArrayBuffer(GLuint id) {
    if (id == RenderState.array_buffer) return false;
    RenderState.array_buffer = id;
    glBindBuffer(GL_ARRAY_BUFFER, id);
    return true;
}

void UnbindArrayBuffer() {
    if (RenderState.array_buffer == 0) return;
    RenderState.array_buffer = 0;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void DeleteArrayBuffer(GLuint id) {
    // Clearing the cached id stops a later buffer that reuses the deleted name from being taken as
    // already bound.
    if (id == RenderState.array_buffer) {
        RenderState.array_buffer = 0;
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    glDeleteBuffers(1, &id);
}

void UseProgram(GLuint id) {
    if (id == RenderState.program) return;
    RenderState.program = id;
    glUseProgram(id);
}

void UnuseProgram() {
    if (RenderState.program == 0) return;
    RenderState.program = 0;
    glUseProgram(0);
}

void DeleteProgram(GLuint id) {
    // As with buffers, the cache must not keep a deleted name that could come back for a new
    // program.
    if (id == RenderState.program) {
        RenderState.program = 0;
        glUseProgram(0);
    }
    glDeleteProgram(id);
}

void EnableClientArray(int index) { SwitchClientArray(index, true); }
void DisableClientArray(int index) { SwitchClientArray(index, false); }

// ---- reset

void ResetRenderState() {
    // Writes OpenGL directly instead of through the setters, so that each state is sent whatever
    // the cache holds.
    ResetMatrixStacks();

    RenderState.line_width = 1.0f;
    RenderState.line_stipple = false;
    glDisable(GL_LINE_SMOOTH);
    glLineWidth(1.0f);
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_COLOR_MATERIAL);

    RenderState.active_texture_unit = 0;
    if (OpenGLCaps.texture_units > 1) {
        // Every texture target goes off on each unit; names are cleared but targets are kept, and
        // unit 0 is left active.
        for (int unit = 0; unit < UnitCount(); ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            DisableTextureTargets();
            RenderState.texture_unit_binding[unit].name = 0;
        }
        glActiveTexture(GL_TEXTURE0);
    } else {
        RenderState.texture_unit_binding[0].name = 0;
    }

    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_Q);

    RenderState.blend.enabled = false;
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    RenderState.depth_test = false;
    glDisable(GL_DEPTH_TEST);
    RenderState.depth_mask = false;
    glDepthMask(GL_FALSE);
    RenderState.cull_face = false;
    glDisable(GL_CULL_FACE);
    // A bound survives the reset: scissoring comes back on over the canvas, cut to the bound.
    if (scissor_bounded) {
        ScissorByBound();
    } else {
        RenderState.scissor = false;
        glDisable(GL_SCISSOR_TEST);
    }

    RenderState.array_buffer = 0;
    for (bool& flag : RenderState.client_array) flag = false;
    // All seven arrays are switched off in OpenGL regardless of the cached flags.
    for (GLenum state : {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY,
                         GL_SECONDARY_COLOR_ARRAY, GL_FOG_COORDINATE_ARRAY, GL_INDEX_ARRAY})
        glDisableClientState(state);
    // These entry points exist only with buffer objects and GLSL, so they are called only then.
    if (OpenGLCaps.vbo) glBindBuffer(GL_ARRAY_BUFFER, 0);

    RenderState.program = 0;
    if (OpenGLCaps.glsl) glUseProgram(0);

    glEnable(GL_POINT_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    // Every upload and read-back of the engine packs its rows tightly; at OpenGL's default of 4,
    // rows of odd byte widths come out skewed and reads run past the buffer.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

}  // namespace qel

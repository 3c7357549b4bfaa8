#pragma once
// The render-state cache: every change of OpenGL state that the engine makes goes through these
// functions, which remember what they last told OpenGL and skip calls that change nothing. The
// matrix functions also count the pushes on each stack and log overflow and underflow.
//
// Valid from the first ResetRenderState (after CheckOpenGLCaps, whose limits and switches the
// functions read) until the context goes away; code that changes one of these states directly must
// not rely on the cache afterwards. Main thread only, with the context current; no locks.
//
// The window and canvas sizes live here too: the canvas is the 2D space, origin at the top left,
// y growing downwards, that all layout, scissor and read-back rectangles use.
#include <GL/glew.h>

#include <cstddef>
#include <cstdint>

#include "engine/graphics/BlendMode.h"

namespace qel {

constexpr int kTextureUnitRecords = 32;

struct TextureUnitBinding {
    GLenum target;  // the target last enabled on the unit
    GLuint name;    // the texture bound on it; 0 = none (the target stays)
};

struct RenderStateRecord {
    GLenum matrix_mode;  // 0 = none set: the next SetMatrixMode always calls OpenGL
    std::int32_t modelview_depth;
    std::int32_t projection_depth;
    std::int32_t texture_depth;
    bool line_stipple;
    float line_width;
    std::int32_t active_texture_unit;
    TextureUnitBinding texture_unit_binding[kTextureUnitRecords];
    BlendMode blend;  // made at program start with the defaults: on, source alpha over
    bool scissor;
    std::int32_t scissor_rect[4];  // x, y, width, height in canvas coordinates
    bool depth_test;
    bool depth_mask;
    bool cull_face;
    GLuint array_buffer;
    GLuint program;
    bool client_array[8];  // by client array index 1..7; 0 unused
};

inline RenderStateRecord RenderState{};

// Window and canvas size; no OpenGL calls.
int GetCanvasWidth();
int GetCanvasHeight();
int GetWindowWidth();
int GetWindowHeight();
void SetWindowSize(int width, int height);
void SetCanvasSize(int width, int height);

// mode is GL_MODELVIEW, GL_PROJECTION or GL_TEXTURE; any other is logged and ignored.
void SetMatrixMode(GLenum mode);
void PushMatrix(GLenum mode);
void PopMatrix(GLenum mode);
void LoadIdentityMatrix(GLenum mode);
// Pops every counted push of the three stacks and loads identities; OpenGL is left in
// GL_TEXTURE mode while the cache says none.
void ResetMatrixStacks();

void EnableLineSmooth();
void DisableLineSmooth();
void SetLineWidth(float width);
void DisableLineStipple();

void SetActiveTextureUnit(int unit);
// Binds (name not 0) or unbinds (name 0) on a unit; units outside the cache's records are logged
// and ignored. The texture forms take any object with GetGLName() and GetTarget().
void BindTextureUnit(int unit, GLenum target, GLuint name);
void BindTextureUnit(int unit, std::nullptr_t);
template <class T>
void BindTextureUnit(int unit, const T* texture) {
    if (texture == nullptr) BindTextureUnit(unit, nullptr);
    else BindTextureUnit(unit, texture->GetTarget(), texture->GetGLName());
}
// BindTextureUnit on the active unit (unit 0 with a single unit); UnbindTexture is the null form.
void BindTexture(GLenum target, GLuint name);
void UnbindTexture();
template <class T>
void BindTexture(const T* texture) {
    if (texture == nullptr) UnbindTexture();
    else BindTexture(texture->GetTarget(), texture->GetGLName());
}
void UnbindAllTextures();
// Forgets the name on every unit it is bound on, then deletes the OpenGL texture.
void DeleteTextureName(GLuint name);
template <class T>
void DeleteTexture(const T* texture) {
    if (texture != nullptr) DeleteTextureName(texture->GetGLName());
}

void ApplyBlendMode(const BlendMode* mode);
// Applies entry number of BlendModeTable (out of range: logged, entry 1).
void SetBlendMode(int number);
void SetBlendFunc(GLenum source, GLenum destination);
void DisableBlend();

// A rectangle in canvas coordinates; turns scissoring on.
void SetScissor(int x, int y, int width, int height);
void SetScissorRect(const std::int32_t rect[4]);
// Bounds every scissor rectangle to rect (canvas coordinates) until BoundScissor(nullptr):
// scissoring is on, a rectangle set meanwhile applies only where it meets the bound, and a reset
// of the render state keeps the bound. Lifting it applies the rectangle set last whole again (or
// turns scissoring off again when the bound turned it on).
void BoundScissor(const std::int32_t* rect);
// Whether a scissor bound is set and the rectangle from (left, top) to (right, bottom), in the
// coordinates the current modelview and projection matrices map onto the viewport, lies wholly
// outside it (a pixel of filtering around it included), so that drawing in it changes nothing.
bool IsOutsideScissorBound(double left, double top, double right, double bottom);

void EnableDepthTest();
void DisableDepthTest();
void EnableDepthMask();
void DisableCullFace();

// False, and nothing done, when id is bound already.
bool BindArrayBuffer(GLuint id);
void UnbindArrayBuffer();
void DeleteArrayBuffer(GLuint id);

void UseProgram(GLuint id);
void UnuseProgram();
void DeleteProgram(GLuint id);

// index 1 vertex, 2 texture coordinate, 3 colour, 4 normal, 5 secondary colour, 6 fog coordinate,
// 7 index; any other is logged and ignored.
void EnableClientArray(int index);
void DisableClientArray(int index);

// Puts the cache and OpenGL back to the engine's defaults: matrices, lines, texture units, texture
// generation, blending, alpha and depth test, depth writes off, culling, scissoring, client arrays,
// the array buffer, the program, smooth points, and tight pixel rows for uploads and read-backs.
void ResetRenderState();

}  // namespace qel

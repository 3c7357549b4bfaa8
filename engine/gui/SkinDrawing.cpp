/*
 * Draws the skin pieces that widgets share, in immediate-mode OpenGL: nine-slice frames, a shaded
 * button face, single pictures, sliced strips and a repeating stripe. The three framed boxes set
 * only the texture's alpha and hand the texture to DrawNineSlice, which emits its quads through
 * TexturedQuad in one GL_QUADS batch. Functions that translate undo it before returning. Some
 * leave the texture's colour or the blend function changed.
 */
#include "engine/gui/SkinDrawing.h"

#include <GL/glew.h>

#include <algorithm>

#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture1D.h"
#include "engine/graphics/Texture2D.h"
#include "engine/gui/GUISkin.h"

namespace qel::gui {
void TexturedQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
    // Each texture coordinate is set before its vertex, because glVertex takes the current
    // coordinate. The corners go (x0, y0), (x1, y0), (x1, y1), (x0, y1).
    glTexCoord2f(u0, v0);
    glVertex2f(x0, y0);
    glTexCoord2f(u1, v0);
    glVertex2f(x1, y0);
    glTexCoord2f(u1, v1);
    glVertex2f(x1, y1);
    glTexCoord2f(u0, v1);
    glVertex2f(x0, y1);
}

namespace {

void DrawSkinFrame(float x, float y, float width, float height, Texture2D* texture, float alpha) {
    if (texture == nullptr) return;
    // The alpha is written into the texture's own colour and stays there after the call.
    texture->color.a = std::clamp(alpha, 0.0f, 1.0f);
    DrawNineSlice(x, y, width, height, texture);
}

void Vertex(float x, float y, const Color4f& c) {
    glColor4f(c.r, c.g, c.b, c.a);
    glVertex2f(x, y);
}

}  // namespace

void DrawNineSlice(float x, float y, float width, float height, Texture2D* texture) {
    // A texture with no GL name holds no picture, so nothing is drawn and nothing is translated.
    if (texture == nullptr || texture->GetGLName() == 0) return;
    const float hw = float(texture->GetWidth()) * 0.5f;
    const float hh = float(texture->GetHeight()) * 0.5f;
    // Shifting by a quarter of the texture's size centres each corner piece on the rectangle's
    // corner. Example: a 32 by 32 texture gives hw 16 and dx of x - 8, so the frame runs from x -
    // 8 to x + width + 8 and the top edge from x + 8 to x + width - 8.
    const float dx = x - hw * 0.5f;
    const float dy = y - hh * 0.5f;
    glTranslatef(dx, dy, 0);
    texture->Use();
    const float r = width + hw;
    const float b = height + hh;
    glBegin(GL_QUADS);
    // corners
    TexturedQuad(0, 0, hw, hh, 0, 0, 0.5f, 0.5f);
    TexturedQuad(width, 0, r, hh, 0.5f, 0, 1, 0.5f);
    TexturedQuad(0, height, hw, b, 0, 0.5f, 0.5f, 1);
    TexturedQuad(width, height, r, b, 0.5f, 0.5f, 1, 1);
    // top and bottom edges, stretched from the middle column
    TexturedQuad(hw, 0, width, hh, 0.5f, 0, 0.5f, 0.5f);
    TexturedQuad(hw, height, width, b, 0.5f, 0.5f, 0.5f, 1);
    // left and right edges, stretched from the middle row
    TexturedQuad(0, hh, hw, height, 0, 0.5f, 0.5f, 0.5f);
    TexturedQuad(width, hh, r, height, 0.5f, 0.5f, 1, 0.5f);
    glEnd();
    glTranslatef(-dx, -dy, 0);
}

void DrawRoundedBox(float x, float y, float width, float height, const Color4f& colour) {
    DrawSkinFrame(x, y, width, height, GUISkinTable.rounded_box, colour.a);
}

void DrawRoundedShadow(float x, float y, float width, float height, const Color4f& colour) {
    DrawSkinFrame(x, y, width, height, GUISkinTable.rounded_shadow, colour.a);
}

void DrawRectangleShadow(float x, float y, float width, float height, const Color4f& colour) {
    DrawSkinFrame(x, y, width, height, GUISkinTable.rectangle_shadow, colour.a);
}

void DrawButtonFace(float x, float y, float width, float height, const Color4f& base, const Color4f& highlight) {
    // The channels are summed and then clamped. Example: base 0.2 and highlight 0.5 give light
    // 0.7, so top is 0.2 + 0.95 * 0.5 = 0.675, upper_middle 0.365 and bottom 0.45.
    Color4f light(base.r + highlight.r, base.g + highlight.g, base.b + highlight.b, base.a + highlight.a);
    light.Clamp();
    auto toward = [&](float t) {
        Color4f c = base;
        c.Lerp(light.r, light.g, light.b, t);
        return c;
    };
    const Color4f top = toward(0.95f);
    const Color4f upper_middle = toward(0.33f);
    const Color4f bottom = toward(0.5f);

    UnbindAllTextures();
    SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The translation is skipped at the origin and undone afterwards.
    const bool moved = x != 0 || y != 0;
    if (moved) glTranslatef(x, y, 0);
    const float middle = height * 0.5f;
    glBegin(GL_QUAD_STRIP);
    Vertex(0, 0, top);
    Vertex(width, 0, top);
    Vertex(0, middle, upper_middle);
    Vertex(width, middle, upper_middle);
    // The middle height appears twice, first with upper_middle and then with base; the zero-height
    // quad between them makes the sharp step.
    Vertex(0, middle, base);
    Vertex(width, middle, base);
    Vertex(0, height, bottom);
    Vertex(width, height, bottom);
    glEnd();
    if (moved) glTranslatef(-x, -y, 0);
}

bool BindSkinTexture(Texture* texture) {
    if (texture == nullptr || texture->GetGLName() == 0) return false;
    texture->Bind();
    return true;
}

void DrawSkinPicture(Texture2D* texture, float x, float y, float scale, const Color4f& colour) {
    if (texture == nullptr || texture->GetGLName() == 0) return;
    // The clamped colour stays on the texture after the call.
    texture->color = colour;
    texture->color.Clamp();
    texture->UseDraw(x, y, scale, scale);
}

void DrawSlicedStrip(const float* along, const float* tex, int n, float across0, float across1, float tex0,
                     float tex1, bool vertical, bool along_is_u) {
    // For vertical strips, along and across swap into y and x; along_is_u swaps the texture pair
    // the same way.
    auto vertex = [&](float a, float b, float ta, float tb) {
        if (along_is_u) glTexCoord2f(ta, tb);
        else glTexCoord2f(tb, ta);
        if (vertical) glVertex2f(b, a);
        else glVertex2f(a, b);
    };
    glBegin(GL_QUAD_STRIP);
    // Each edge adds two vertices, so n edges make n - 1 slices, and fewer than two edges draw
    // nothing. Example: along {0, 8, 92, 100} with tex {0, 0.5, 0.5, 1} gives fixed 8-pixel ends
    // and a stretched middle.
    for (int i = 0; i < n; ++i) {
        vertex(along[i], across0, tex[i], tex0);
        vertex(along[i], across1, tex[i], tex1);
    }
    glEnd();
}

void DrawStripeRect(float x0, float y0, float x1, float y1, const Color4f& colour) {
    if (!BindSkinTexture(GUISkinTable.stripe)) return;
    SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(colour.r, colour.g, colour.b, colour.a);
    // One texture unit per 4 pixels of height. Example: a 20-pixel-high rectangle gets coordinates
    // 0 to 5, so the stripe is laid five times over it.
    const float end = (y1 - y0) * 0.25f;
    glBegin(GL_QUADS);
    // The first coordinate applies to both top vertices and end to both bottom ones, since GL
    // keeps the current coordinate until it is set again.
    glTexCoord1f(0);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glTexCoord1f(end);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

}  // namespace qel::gui

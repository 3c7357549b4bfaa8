/*
 * Draws a panel's background with immediate-mode OpenGL and opens the panel's popup menu. SetStyle
 * binds one of four draw methods into OnDraw as a resting drawing, and Draw calls it with the
 * panel as sender; each method draws only when the sender is the panel itself. The slot, raised
 * and sunken backgrounds build a textured frame from a skin texture with FrameInside. Its eight
 * quads map the texture's quarters onto the corners and its middle row and column onto the edges;
 * the caller then fills or tints the middle.
 */
#include "engine/gui/Panel.h"

#include <GL/glew.h>

#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture2D.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/MenuItem.h"
#include "engine/gui/SkinDrawing.h"

namespace qel::gui {
namespace {

void SetColour(const Color4f& c) { glColor4f(c.r, c.g, c.b, c.a); }

void FillRect(float x0, float y0, float x1, float y1) {
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

// The frame of the bound texture inside (0, 0)-(w, h), corners hw x hh, no centre. The top band
// and the upper ends of the side columns take top, the lower ends and the bottom band bottom.
void FrameInside(float w, float h, float hw, float hh, const Color4f& top, const Color4f& bottom) {
    // Colour c0 goes to the y0 edge and c1 to the y1 edge, so a quad with two different colours
    // shades vertically.
    auto quad = [](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const Color4f& c0,
                   const Color4f& c1) {
        SetColour(c0);
        glTexCoord2f(u0, v0);
        glVertex2f(x0, y0);
        glTexCoord2f(u1, v0);
        glVertex2f(x1, y0);
        SetColour(c1);
        glTexCoord2f(u1, v1);
        glVertex2f(x1, y1);
        glTexCoord2f(u0, v1);
        glVertex2f(x0, y1);
    };
    // r and b are where the right column and the bottom row start; the centre cell (hw, hh)-(r, b)
    // is left out for the caller to fill.
    const float r = w - hw, b = h - hh;
    glBegin(GL_QUADS);
    quad(0, 0, hw, hh, 0, 0, 0.5f, 0.5f, top, top);
    quad(hw, 0, r, hh, 0.5f, 0, 0.5f, 0.5f, top, top);
    quad(r, 0, w, hh, 0.5f, 0, 1, 0.5f, top, top);
    quad(0, hh, hw, b, 0, 0.5f, 0.5f, 0.5f, top, bottom);
    quad(r, hh, w, b, 0.5f, 0.5f, 1, 0.5f, top, bottom);
    quad(0, b, hw, h, 0, 0.5f, 0.5f, 1, bottom, bottom);
    quad(hw, b, r, h, 0.5f, 0.5f, 0.5f, 1, bottom, bottom);
    quad(r, b, w, h, 0.5f, 0.5f, 1, 1, bottom, bottom);
    glEnd();
}

}  // namespace

Panel::Panel(float left, float top, float width, float height, int32_t style) {
    Left = left;
    Top = top;
    Width = width;
    Height = height;
    SetStyle(style);
}

Panel::~Panel() {
    // Deleted here because the panel owns the menu; the pointer is then cleared.
    delete PopupMenu;
    PopupMenu = nullptr;
}

void Panel::SetStyle(int32_t style) {
    switch (style) {
        // Bound as resting drawing so IsResting can count the background as still. An unknown
        // style resets OnDraw, and Draw then does nothing.
        case 1: OnDraw.SetResting(decltype(OnDraw)::Bind<&Panel::DrawFilled>(this)); break;
        case 2: OnDraw.SetResting(decltype(OnDraw)::Bind<&Panel::DrawSlot>(this)); break;
        case 3: OnDraw.SetResting(decltype(OnDraw)::Bind<&Panel::DrawRaised>(this)); break;
        case 4: OnDraw.SetResting(decltype(OnDraw)::Bind<&Panel::DrawSunken>(this)); break;
        default: OnDraw.Reset(); break;
    }
}

bool Panel::Proc_MouseRightDown(int x, int y, uint32_t state) {
    // The base handler runs first and may destroy this panel; the watch tells whether the panel
    // still exists before any member is touched. If a child took the press, or the panel is gone,
    // the result is false.
    LifeWatch watch(*this);
    if (ObjectControl::Proc_MouseRightDown(x, y, state) || !watch.Alive()) return false;
    if (!IsMouseOver() || PopupMenu == nullptr) return false;
    // The menu opens at the press coordinates as given, with the panel passed as its owner.
    PopupMenu->Open(this, float(x), float(y));
    return true;
}

void Panel::Draw() {
    if (OnDraw) OnDraw(this);
}

void Panel::DrawFilled(GUIObject* sender) {
    if (sender != this) return;
    UnbindAllTextures();
    ApplyBlendMode(&blend);
    SetColour(color);
    // Reaches one pixel past every side, so a 100 x 50 panel fills -1..101 by -1..51.
    FillRect(-1, -1, GetWidth() + 1, GetHeight() + 1);
}

void Panel::DrawSlot(GUIObject* sender) {
    if (sender != this) return;
    Texture2D* slot = GUISkinTable.slot;
    // When the skin texture cannot be bound, the frame is skipped but the dark wash below is still
    // drawn.
    if (BindSkinTexture(slot)) {
        ApplyBlendMode(&blend);
        // Moved out by one pixel and enlarged by two, so the frame lies one pixel outside the
        // panel on each side; the second translate undoes the shift. The top is drawn at alpha 0.5
        // and shades to 0.2 at the bottom.
        glTranslatef(-1, -1, 0);
        FrameInside(GetWidth() + 2, GetHeight() + 2, float(slot->GetWidth()) * 0.5f, float(slot->GetHeight()) * 0.5f,
                    Color4f(1, 1, 1, 0.5f), Color4f(1, 1, 1, 0.2f));
        glTranslatef(1, 1, 0);
    }
    UnbindAllTextures();
    // The wash uses plain alpha blending whatever the panel's blend mode is: black at alpha 0.04
    // slightly darkens the inside.
    SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    SetColour(Color4f(0, 0, 0, 0.04f));
    FillRect(0, 0, GetWidth(), GetHeight());
}

void Panel::DrawRaised(GUIObject* sender) {
    if (sender != this) return;
    // Leaves an 8-pixel margin on every side: the drawing is shifted by 8 and made 16 larger in
    // each direction.
    DrawFilledNineSlice(GUISkinTable.rilievi_panel, this, 8, 8, GetWidth() + 16, GetHeight() + 16);
}

void Panel::DrawSunken(GUIObject* sender) {
    if (sender != this) return;
    DrawFilledNineSlice(GUISkinTable.intaglio_panel, this, 8, 8, GetWidth() + 16, GetHeight() + 16);
}

void DrawFilledNineSlice(Texture2D* texture, Panel* panel, float ox, float oy, float width, float height) {
    if (panel == nullptr) return;
    // The null check comes before this translate, so the translate at the end always restores the
    // matrix.
    glTranslatef(-ox, -oy, 0);
    float hw = 0, hh = 0;
    // Without a bindable texture, hw and hh stay 0, so the fill below covers the whole rectangle.
    if (BindSkinTexture(texture)) {
        hw = float(texture->GetWidth()) * 0.5f;
        hh = float(texture->GetHeight()) * 0.5f;
        ApplyBlendMode(&panel->blend);
        FrameInside(width, height, hw, hh, panel->color, panel->color);
    }
    UnbindAllTextures();
    ApplyBlendMode(&panel->blend);
    SetColour(panel->color);
    // Fills the centre cell that FrameInside leaves out, in the panel's colour.
    FillRect(hw, hh, width - hw, height - hh);
    glTranslatef(ox, oy, 0);
}

}  // namespace qel::gui

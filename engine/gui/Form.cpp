/*
 * Runs a form's input routing and background drawing. Each input handler first offers the event to
 * the children through ObjectControl and holds a LifeWatch, since any handler may delete the form.
 * It then calls the form's own closure with coordinates relative to its top-left corner. A left
 * press over a Movable form starts a drag: moves then shift the form, kept on the canvas, until
 * the left button is released. The constructor binds DrawBackground as the resting OnDraw, and the
 * chosen Style draws with the skin textures in GUISkinTable, skipping any part whose texture does
 * not bind.
 */
#include "engine/gui/Form.h"

#include <GL/glew.h>

#include <algorithm>

#include "engine/app/base/ClassFlags.h"
#include "engine/core/SystemPaths.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture1D.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/TileFont.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/MenuItem.h"
#include "engine/gui/SkinDrawing.h"
#include "engine/gui/WidgetText.h"

namespace qel::gui {
namespace {

// Size in pixels of the rounded corners, which is also the height of the top and bottom bands; the
// stripe body fills the space between them.
constexpr float kCorner = 8;

void SetColour(const Color4f& c) { glColor4f(c.r, c.g, c.b, c.a); }

// All four channels are scaled, alpha too, which is why DrawTitleBar sets alpha back afterwards;
// with the default colour (1, 1, 1, 0.75) at 1.25 the RGB reaches 1.25 before Clamp.
Color4f Scaled(const Color4f& c, float factor) {
    Color4f scaled(c.r * factor, c.g * factor, c.b * factor, c.a * factor);
    scaled.Clamp();
    return scaled;
}

// The band of "Rounded.TEX" along the top (mirrored: the bottom) of a w-wide form: the corner at
// the left, its right edge stretched to w - 8 (u above 1 is clamped by the wrap mode), then the
// right corner mirrored. Colours per row when given.
void RoundedBand(float w, float y0, float y1, float v0, float v1, const Color4f* top, const Color4f* bottom,
                 bool right_corner) {
    auto vertex = [&](float x, float y, float u, float v, const Color4f* colour) {
        if (colour != nullptr) SetColour(*colour);
        glTexCoord2f(u, v);
        glVertex2f(x, y);
    };
    glBegin(GL_QUAD_STRIP);
    // Three column pairs make two quads: the corner over x 0..8 with u 0..1, then x 8..w-8 with u
    // 1..2; for w = 100 the columns are 0, 8 and 92.
    for (const auto& [x, u] : {std::pair{0.0f, 0.0f}, std::pair{kCorner, 1.0f}, std::pair{w - kCorner, 2.0f}}) {
        vertex(x, y0, u, v0, top);
        vertex(x, y1, u, v1, bottom);
    }
    glEnd();
    if (!right_corner) return;
    glBegin(GL_QUADS);
    // u runs from 1 at x = w-8 to 0 at x = w, so the left corner of the texture appears flipped
    // onto the right side.
    vertex(w - kCorner, y0, 1, v0, top);
    vertex(w, y0, 0, v0, top);
    vertex(w, y1, 0, v1, bottom);
    vertex(w - kCorner, y1, 1, v1, bottom);
    glEnd();
}

// Where a dragged form's left (or top) goes: at, in its owner's coordinates whose origin lies at
// origin on the canvas, kept so that a form that fits the canvas stays wholly on it and a larger
// one keeps covering it.
float KeptOnCanvas(float at, float origin, float size, float canvas) {
    // Example: canvas 800, size 200 gives low 0 and high 600; with origin 100 and at 550 the sum
    // 650 is clamped to 600, so the result is left 500. With size 1000, low is -200 and high is 0.
    const float low = std::min(0.0f, canvas - size), high = std::max(0.0f, canvas - size);
    return std::clamp(origin + at, low, high) - origin;
}

}  // namespace

// A null caption becomes empty, and the object name is "Form:" followed by the caption. OnJoin
// gives the form focus once it joins an owner.
Form::Form(float left, float top, float width, float height, const char16_t* caption) {
    caption_ = caption != nullptr ? caption : u"";
    String object_name(u"Form:");
    object_name.Append(caption_);
    name = object_name;
    Left = left;
    Top = top;
    Width = width;
    Height = height;
    AddClassFlags(kClassSelectable);
    OnDraw.SetResting(decltype(OnDraw)::Bind<&Form::DrawBackground>(this));
    join_binding = decltype(join_binding)::Bind<&Form::OnJoin>(this);
}

// OnDestroy runs first, while the form's members are still intact. The popup menu is owned by the
// form, so it is deleted here.
Form::~Form() {
    if (OnDestroy) OnDestroy(this);
    delete PopupMenu;
    PopupMenu = nullptr;
}

void Form::OnJoin(ObjectControl*, Object*) { Focus = true; }

int Form::RelativeX(int x) const { return static_cast<int>(float(x) - GetAbsLeft()); }
int Form::RelativeY(int y) const { return static_cast<int>(float(y) - GetAbsTop()); }

// If a child took the event, the result is true and the closure is not called. If the mouse is
// neither over the form nor the form modal, the result is false, so the event passes on.
bool Form::MouseEvent(bool children, int x, int y, uint32_t state, const MouseClosure& closure) {
    if (children) return true;
    if (!IsMouseOver() && !Modal) return false;
    if (closure) closure(RelativeX(x), RelativeY(y), state);
    return true;
}

// Modal is read before the closure runs. A non-modal form returns false even after its closure
// handled the code.
bool Form::CodeEvent(bool children, int code, const CodeClosure& closure) {
    if (children) return true;
    const bool modal = Modal;  // a closure may delete the form
    if (closure) closure(code);
    return modal;
}

bool Form::Proc_MouseMove(int x, int y, uint32_t state) {
    if (dragging_) {
        if (Movable) {
            Align = vaNone;
            const ObjectControl* owner = GetOwner();
            const float origin_x = owner != nullptr ? owner->GetAbsLeft() : 0.0f;
            const float origin_y = owner != nullptr ? owner->GetAbsTop() : 0.0f;
            // The mouse delta since the last move is added to the position in owner coordinates,
            // and the result is then clamped in canvas coordinates.
            Left = KeptOnCanvas(GetLeft() + (float(x) - drag_x_), origin_x, GetWidth(), float(GetCanvasWidth()));
            Top = KeptOnCanvas(GetTop() + (float(y) - drag_y_), origin_y, GetHeight(), float(GetCanvasHeight()));
            // The drag point follows the mouse, so each move adds only its own delta. After
            // clamping, the mouse can drift away from the point it grabbed.
            drag_x_ = float(x);
            drag_y_ = float(y);
            if (OnMove) OnMove(this);
        }
        // During a drag the children never see moves, even while Movable is false.
        return true;
    }
    // A child's handler may delete this form; once it is gone, the handler returns true without
    // touching members.
    LifeWatch watch(*this);
    const bool children = ObjectControl::Proc_MouseMove(x, y, state);
    if (!watch.Alive()) return true;
    // A child that took the move leaves the form's own hover state behind; bring it up to date.
    GUIObject::Proc_MouseMove(x, y, state);
    if (!watch.Alive()) return true;
    if (IsMouseOver()) {
        if (OnMouseMove) OnMouseMove(RelativeX(x), RelativeY(y), state);
        return true;
    }
    // Outside the form, a modal form still claims the move; otherwise the result is what the
    // children returned.
    return Modal || children;
}

bool Form::Proc_MouseLeftDown(int x, int y, uint32_t state) {
    LifeWatch watch(*this);
    const bool children = ObjectControl::Proc_MouseLeftDown(x, y, state);
    if (!watch.Alive()) return true;
    if (children) {
        Focus = true;
        return true;
    }
    // Outside the form, a modal form swallows the press; a non-modal one gives up its focus and
    // lets the press pass on.
    if (!IsMouseOver()) {
        if (Modal) return true;
        if (IsFocused()) Focus = false;
        return false;
    }
    Focus = true;
    // Alive is checked again after the focus change, before any member is touched.
    if (!watch.Alive()) return true;
    if (OnMouseLeftDown) OnMouseLeftDown(RelativeX(x), RelativeY(y), state);
    // The drag starts only after the closure, and only if the form survived it. The grab point is
    // kept in the raw coordinates that later moves compare against.
    if (watch.Alive() && Movable) {
        dragging_ = true;
        drag_x_ = float(x);
        drag_y_ = float(y);
    }
    return true;
}

// The release that ends a drag reaches neither the children nor OnMouseLeftUp.
bool Form::Proc_MouseLeftUp(int x, int y, uint32_t state) {
    if (dragging_) {
        dragging_ = false;
        return IsMouseOver();
    }
    LifeWatch watch(*this);
    const bool children = ObjectControl::Proc_MouseLeftUp(x, y, state);
    if (!watch.Alive()) return true;
    return MouseEvent(children, x, y, state, OnMouseLeftUp);
}

bool Form::Proc_MouseRightDown(int x, int y, uint32_t state) {
    LifeWatch watch(*this);
    if (ObjectControl::Proc_MouseRightDown(x, y, state) || !watch.Alive()) return true;
    // The popup opens at the raw press position, and only when no child took the press;
    // OnMouseRightDown is then not called.
    if (IsMouseOver() && PopupMenu != nullptr) {
        PopupMenu->Open(this, float(x), float(y));
        return true;
    }
    return MouseEvent(false, x, y, state, OnMouseRightDown);
}

// Unlike the other mouse handlers, the wheel ignores Modal: outside the form it returns false.
bool Form::Proc_MouseWheel(int x, int y, int delta) {
    LifeWatch watch(*this);
    if (ObjectControl::Proc_MouseWheel(x, y, delta) || !watch.Alive()) return true;
    if (!IsMouseOver()) return false;
    if (OnMouseWheel) OnMouseWheel(RelativeX(x), RelativeY(y), delta);
    return true;
}

// The handlers that follow the common rule: the children, then over the form or while modal the
// closure of the same name.
#define KESTRIN_FORM_MOUSE(Handler, Closure)                                          \
    bool Form::Handler(int x, int y, uint32_t state) {                                \
        LifeWatch watch(*this);                                                       \
        const bool children = ObjectControl::Handler(x, y, state);                    \
        if (!watch.Alive()) return true;                                              \
        return MouseEvent(children, x, y, state, Closure);                            \
    }
KESTRIN_FORM_MOUSE(Proc_MouseLeftDoubleClick, OnMouseLeftDoubleClick)
KESTRIN_FORM_MOUSE(Proc_MouseMidDown, OnMouseMidDown)
KESTRIN_FORM_MOUSE(Proc_MouseMidUp, OnMouseMidUp)
KESTRIN_FORM_MOUSE(Proc_MouseMidDoubleClick, OnMouseMidDoubleClick)
KESTRIN_FORM_MOUSE(Proc_MouseRightUp, OnMouseRightUp)
KESTRIN_FORM_MOUSE(Proc_MouseRightDoubleClick, OnMouseRightDoubleClick)
#undef KESTRIN_FORM_MOUSE

#define KESTRIN_FORM_CODE(Handler, Type, Closure)                                     \
    bool Form::Handler(Type code) {                                                   \
        LifeWatch watch(*this);                                                       \
        const bool children = ObjectControl::Handler(code);                           \
        if (!watch.Alive()) return true;                                              \
        return CodeEvent(children, int(code), Closure);                               \
    }
KESTRIN_FORM_CODE(Proc_JoystickDown, int, OnJoystickDown)
KESTRIN_FORM_CODE(Proc_JoystickPress, int, OnJoystickPress)
KESTRIN_FORM_CODE(Proc_JoystickUp, int, OnJoystickUp)
KESTRIN_FORM_CODE(Proc_KeyDown, int, OnKeyDown)
KESTRIN_FORM_CODE(Proc_KeyPress, int, OnKeyPress)
KESTRIN_FORM_CODE(Proc_KeyUp, int, OnKeyUp)
KESTRIN_FORM_CODE(Proc_Char, char16_t, OnChar)
#undef KESTRIN_FORM_CODE

bool Form::Proc_Event(int a, int b) {
    // Modal is read before OnEvent, which may delete the form.
    LifeWatch watch(*this);
    if (ObjectControl::Proc_Event(a, b) || !watch.Alive()) return true;
    const bool modal = Modal;
    if (OnEvent) OnEvent(a, b);
    return modal;
}

void Form::Draw() {
    if (OnDraw) OnDraw(this);
}

// Returns unless the sender is this form. Shadow alpha is color.a, or a quarter of it while
// unfocused: 0.75 becomes 0.1875. Style 1 draws no shadow.
void Form::DrawBackground(GUIObject* sender) {
    if (sender != this) return;
    Color4f shadow = color;
    shadow.a *= IsFocused() ? 1.0f : 0.25f;
    shadow.Clamp();
    switch (Style) {
        case 0:
            if (Shadow) DrawRoundedShadow(0, 0, GetWidth(), GetHeight(), shadow);
            DrawRounded();
            break;
        case 1: DrawTitleBar(); break;
        case 2:
            if (Shadow) DrawRectangleShadow(0, 0, GetWidth(), GetHeight(), shadow);
            DrawGradient();
            break;
        default: break;
    }
}

void Form::DrawRounded() {
    const float w = GetWidth(), h = GetHeight();
    if (BindSkinTexture(GUISkinTable.rounded)) {
        ApplyBlendMode(&blend);
        SetColour(color);
        // The top band maps v from 0 to 1 and the bottom band from 1 to 0, mirroring the corners
        // vertically.
        RoundedBand(w, 0, kCorner, 0, 1, nullptr, nullptr, true);
        RoundedBand(w, h - kCorner, h, 1, 0, nullptr, nullptr, true);
    }
    if (BindSkinTexture(GUISkinTable.stripe)) {
        ApplyBlendMode(&blend);
        SetColour(color);
        glBegin(GL_QUADS);
        glTexCoord1f(0);
        glVertex2f(0, kCorner);
        glVertex2f(w, kCorner);
        // A repeating stripe coordinate of (h - 16) / 4 gives one repeat per four pixels; for h =
        // 100 that is 21.
        glTexCoord1f((h - 2 * kCorner) * 0.25f);
        glVertex2f(w, h - kCorner);
        glVertex2f(0, h - kCorner);
        glEnd();
    }
}

void Form::DrawTitleBar() {
    const float w = GetWidth(), h = GetHeight();
    TileFont* title_font = font != nullptr ? font : static_cast<TileFont*>(GetGlobalObject(DefaultFontObject));
    const int32_t font_height = FontHeight(title_font);
    Color4f light = Scaled(color, 1.25f);
    Color4f dark = Scaled(color, 0.75f);
    // Bar height is font height times 1.5, truncated: a 16-pixel font gives 24. Lerp is given
    // kCorner / bar, the share of the bar the top band covers (8 / 24 here).
    const float bar = float(static_cast<int32_t>(float(font_height) * 1.5f));
    Color4f mid = light;
    // Without a font the bar has no height: the band is light and the body below it plain.
    if (bar > 0) mid.Lerp(dark.r, dark.g, dark.b, kCorner / bar);
    // Scaled scaled alpha as well, so the light and dark colours take the form's own alpha back.
    light.a = color.a;
    dark.a = color.a;

    if (BindSkinTexture(GUISkinTable.rounded)) {
        ApplyBlendMode(&blend);
        RoundedBand(w, 0, kCorner, 0, 1, &light, &mid, true);
    }
    if (BindSkinTexture(GUISkinTable.stripe)) {
        ApplyBlendMode(&blend);
        auto row = [&](float y, float t, const Color4f& c) {
            SetColour(c);
            glTexCoord1f(t);
            glVertex2f(0, y);
            glVertex2f(w, y);
        };
        glBegin(GL_QUAD_STRIP);
        // The strip runs from mid at kCorner to dark at the bar's bottom. A second row at the same
        // y starts the body colour, so the gradient stops sharply at the bar. This style has no
        // bottom band.
        if (bar > kCorner) {
            row(kCorner, 0, mid);
            row(bar, (bar - kCorner) * 0.25f, dark);
            row(bar, (bar - kCorner) * 0.25f, color);
        } else {
            row(kCorner, 0, color);
        }
        row(h, (h - kCorner) * 0.25f, color);
        glEnd();
    }

    // Without a font, or with an empty caption, the width is below 1 and no caption is drawn.
    const int32_t caption_width = static_cast<int32_t>(TextWidth(title_font, caption_));
    if (caption_width < 1) return;
    // Integer division: a 16-pixel font puts the caption 4 pixels down. x is centred and truncated
    // to whole pixels.
    const float y0 = float(font_height / 4);
    const float x0 = float(static_cast<int32_t>((w - float(caption_width)) * 0.5f));
    // A white copy one pixel down and right is drawn first, and the black caption on top of it.
    DrawWidgetText(title_font, Color4f(1, 1, 1, 1), x0 + 1, y0 + 1, caption_);
    DrawWidgetText(title_font, Color4f(0, 0, 0, 1), x0, y0, caption_);
}

// The whole form, shadow aside, is one stripe rectangle in the form's colour.
void Form::DrawGradient() { DrawStripeRect(0, 0, GetWidth(), GetHeight(), color); }

}  // namespace qel::gui

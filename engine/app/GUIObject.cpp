/*
 * Implements the rectangle helpers and GUIObject's placement, translated drawing and hover test.
 * Each constructor marks the object as a GUI class, takes the default font and binds the
 * properties to the getters and setters here. The Left, Top, Width and Height setters ask the
 * owner to lay out again. The owner gives back the container's canvas position through
 * SetParentPosition, and Proc_MouseMove tests the pointer against that absolute position.
 */
#include "engine/app/GUIObject.h"

#include <algorithm>
#include <cmath>

#include "engine/app/ObjectControl.h"
#include "engine/core/SystemPaths.h"
#include "engine/graphics/RenderState.h"

namespace qel {

// The intervals are half-open, so rectangles that only touch do not overlap. For example, a at
// left 0 with width 10 and b at left 10 give 10 < 10, which is false. A rectangle of zero width or
// height overlaps nothing.
bool Overlaps(const ClipRect& a, const ClipRect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

// Works through the right and bottom edges. For example, {0,0,10,10} and {20,5,5,5} give right 25
// and bottom 10, so the result is {0,0,25,10}.
ClipRect BoundingBox(const ClipRect& a, const ClipRect& b) {
    const int32_t left = std::min(a.left, b.left), top = std::min(a.top, b.top);
    const int32_t right = std::max(a.left + a.width, b.left + b.width);
    const int32_t bottom = std::max(a.top + a.height, b.top + b.height);
    return {left, top, right - left, bottom - top};
}

// Flooring the start and ceiling the end widens to whole pixels before the margin is added. For
// example, left 2.5, right 7.2 and margin 1 give x0 1, x1 9 and width 8.
ClipRect PixelsCovering(float left, float top, float right, float bottom, int32_t margin) {
    const int32_t x0 = int32_t(std::floor(left)) - margin, y0 = int32_t(std::floor(top)) - margin;
    const int32_t x1 = int32_t(std::ceil(right)) + margin, y1 = int32_t(std::ceil(bottom)) + margin;
    return {x0, y0, x1 - x0, y1 - y0};
}

// The canvas size is read once, here; a later change of canvas does not resize the object.
GUIObject::GUIObject()
    : GUIObject(0.0f, 0.0f, static_cast<float>(GetCanvasWidth()), static_cast<float>(GetCanvasHeight())) {}

GUIObject::GUIObject(float left, float top, float width, float height)
    : left_(left), top_(top), width_(width), height_(height) {
    AddClassFlags(kClassGUI);
    name = u"GuiObject";
    // The global object is cast without a check, so it is taken to be a TileFont.
    font = static_cast<TileFont*>(GetGlobalObject(DefaultFontObject));
    // Binds the properties to this instance. The delegating constructor reaches this body, so it
    // runs once per object either way.
    BindProperties();
}

void GUIObject::BindProperties() {
    Align.Bind<&GUIObject::GetAlign, &GUIObject::SetAlign>(this);
    Left.Bind<&GUIObject::GetLeft, &GUIObject::SetLeft>(this);
    Top.Bind<&GUIObject::GetTop, &GUIObject::SetTop>(this);
    Width.Bind<&GUIObject::GetWidth, &GUIObject::SetWidth>(this);
    Height.Bind<&GUIObject::GetHeight, &GUIObject::SetHeight>(this);
    Right.Bind<&GUIObject::GetRight>(this);
    Bottom.Bind<&GUIObject::GetBottom>(this);
    CenterX.Bind<&GUIObject::GetCenterX, &GUIObject::SetCenterX>(this);
    CenterY.Bind<&GUIObject::GetCenterY, &GUIObject::SetCenterY>(this);
    AbsLeft.Bind<&GUIObject::GetAbsLeft>(this);
    AbsTop.Bind<&GUIObject::GetAbsTop>(this);
    MouseOver.Bind<&GUIObject::IsMouseOver>(this);
}

void GUIObject::SetOwner(ObjectControl* owner) {
    // Clearing the hover first means the new container's first move inside the rectangle counts as
    // an enter again.
    mouse_over_ = false;
    EventObject::SetOwner(owner);
}

void GUIObject::DrawObject() {
    // At the origin the matrix push is skipped; Draw sees the same coordinates either way.
    if (left_ == 0.0f && top_ == 0.0f) {
        Draw();
        return;
    }
    PushMatrix(GL_MODELVIEW);
    // left_ and top_ are relative to the container (see SetParentPosition), so this adds to the
    // translation already in force.
    glTranslatef(left_, top_, 0.0f);
    Draw();
    PopMatrix(GL_MODELVIEW);
}

bool GUIObject::Proc_MouseMove(int x, int y, uint32_t) {
    // Whole pixels, cut toward zero; the right and bottom edges lie outside.
    int dx = static_cast<int>(static_cast<float>(x) - abs_left_);
    // For example, with abs_left_ 10 and width 20, x 29 gives dx 19, which is inside, and x 30
    // gives dx 20, which is outside.
    int dy = static_cast<int>(static_cast<float>(y) - abs_top_);
    bool inside = dx >= 0 && static_cast<float>(dx) < GetWidth() && dy >= 0 && static_cast<float>(dy) < GetHeight();
    // No change means no event, and the move is left for others.
    if (inside == mouse_over_) return false;
    // The Focus setter and either handler may end the object's life, so Alive is checked before
    // members are touched again.
    LifeWatch watch(*this);
    if (inside) {
        // Focus is set before OnMouseEnter runs, so the handler already sees the object focused.
        if (focus_on_hover) Focus = true;
        if (watch.Alive() && OnMouseEnter) OnMouseEnter(this);
    } else if (OnMouseLeave) {
        OnMouseLeave(this);
    }
    if (watch.Alive()) mouse_over_ = inside;
    // Only an enter takes the move: a leave that ended the offer would keep the object the pointer
    // moved onto from hearing its enter.
    return inside;
}

float GUIObject::GetWidth() const { return width_; }
float GUIObject::GetHeight() const { return height_; }

void GUIObject::SetAlign(VAlign align) {
    // Values outside vaNone to vaCenter are dropped silently.
    if (align == align_ || align < vaNone || align > vaCenter) return;
    if (GetOwner() != nullptr) GetOwner()->OnObjectAlign(this, align);
    align_ = align;
}

void GUIObject::SetLeft(float left) {
    // An aligned object ignores this, while SetCenterX and SetCenterY still move it.
    if (IsAligned()) return;
    left_ = left;
    if (GetOwner() != nullptr) GetOwner()->ResetLayout();
}

void GUIObject::SetTop(float top) {
    if (IsAligned()) return;
    top_ = top;
    if (GetOwner() != nullptr) GetOwner()->ResetLayout();
}

void GUIObject::SetWidth(float width) {
    width_ = width;
    // A free object keeps its new size without a layout; an aligned one's size feeds the docking,
    // so the owner lays out again.
    if (IsAligned() && GetOwner() != nullptr) GetOwner()->ResetLayout();
}

void GUIObject::SetHeight(float height) {
    height_ = height;
    if (IsAligned() && GetOwner() != nullptr) GetOwner()->ResetLayout();
}

void GUIObject::SetParentPosition(float x, float y) {
    // The absolute position is the container's position plus the object's own offset; the hit test
    // reads it.
    abs_left_ = left_ + x;
    abs_top_ = top_ + y;
}

void GUIObject::SetClipRect(const ClipRect& rect) { clip_rect_ = rect; }

bool GUIObject::IsResting(std::vector<ClipRect>*) const { return false; }

bool GUIObject::GetDrawReach(ClipRect*) const { return false; }

}  // namespace qel

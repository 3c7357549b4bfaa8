#pragma once
// An input object with a rectangle, an alignment that its container lays it out by, a position on
// the canvas that the container gives it, a clip rectangle and a mouse hit test. Its drawing works
// in its own coordinates, (0, 0) at its top-left corner. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/app/EventObject.h"

namespace qel {

class TileFont;

// Placement by the container's layout. Modes 1 to 14 count as aligned: the container places such
// objects, and their own Left and Top setters are ignored.
enum VAlign : int {
    vaNone = 0,         // keeps its own Left and Top
    vaTop = 1,          // docked to the top of the free area, full free width
    vaBottom = 2,       // docked to the bottom of the free area, full free width
    vaLeft = 3,         // docked to the left of the free area, full free height
    vaRight = 4,        // docked to the right of the free area, full free height
    vaClient = 5,       // fills what the docked objects leave
    vaTopLeft = 6,      // the fixed places, cut to whole pixels
    vaTopRight = 7,
    vaBottomLeft = 8,
    vaBottomRight = 9,
    vaTopCenter = 10,
    vaLeftMiddle = 11,
    vaRightMiddle = 12,
    vaBottomCenter = 13,
    vaCenter = 14,
};

constexpr bool IsAlignedMode(int align) { return align >= vaTop && align <= vaCenter; }

// A rectangle of whole canvas pixels, y growing downwards.
struct ClipRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const ClipRect&) const = default;
};

// True when the two rectangles share a pixel.
bool Overlaps(const ClipRect& a, const ClipRect& b);
// The smallest rectangle that holds both.
ClipRect BoundingBox(const ClipRect& a, const ClipRect& b);
// The whole pixels that a drawing from (left, top) to (right, bottom) may touch, with margin pixels
// more on each side (for the filtering of positions between pixels).
ClipRect PixelsCovering(float left, float top, float right, float bottom, int32_t margin = 0);

class GUIObject : public EventObject {
public:
    // At (0, 0), with the canvas size.
    GUIObject();
    GUIObject(float left, float top, float width, float height);

    // Leaves the hover state, then changes the owner.
    void SetOwner(ObjectControl* owner) override;
    // The translating drawing entry: Draw runs with (0, 0) at the object's top-left corner.
    void DrawObject() override;
    // The hit test: true exactly when the pointer entered the rectangle, which takes the move.
    // Entering sets the focus when focus-on-hover is on. Leaving ends the hover (OnMouseLeave) and
    // takes nothing, so that a container offers the same move on to the object the pointer is over
    // now.
    bool Proc_MouseMove(int x, int y, uint32_t state) override;

    virtual float GetWidth() const;
    virtual float GetHeight() const;
    // Ignored when unchanged or outside 0-14; the owner hears of it while the old value is stored.
    virtual void SetAlign(VAlign align);
    // Ignored while aligned; otherwise stored and the owner lays out again.
    virtual void SetLeft(float left);
    virtual void SetTop(float top);
    // Stored; an aligned object has the owner lay out again.
    virtual void SetWidth(float width);
    virtual void SetHeight(float height);
    // The container gives its own position on the canvas.
    virtual void SetParentPosition(float x, float y);
    virtual void SetClipRect(const ClipRect& rect);

    // Whether, with no input, what the object draws stays the same from frame to frame but for
    // what moves by itself inside the areas it adds to moving (canvas pixels from the top left,
    // where the object was last placed); false when its drawing changes by itself where it cannot
    // tell, or the next update changes it. The default, false, has the screen drawn every frame:
    // an object answers true only when it knows its drawing follows its state and the input
    // alone, so that one that changes with time (a fade, an animation, a step each update) and
    // says nothing is never left standing.
    virtual bool IsResting(std::vector<ClipRect>* moving) const;
    // The rectangle that the object's drawing may touch, in its own coordinates (its top-left
    // corner at (0, 0)), and that its drawing steps nothing on: a container whose drawing is bound
    // to a part of the canvas (BoundScissor) leaves out a child whose reach lies outside it. False,
    // the default: the object does not tell, and it is always drawn.
    virtual bool GetDrawReach(ClipRect* reach) const;

    VAlign GetAlign() const { return align_; }
    bool IsAligned() const { return IsAlignedMode(align_); }
    float GetLeft() const { return left_; }
    float GetTop() const { return top_; }
    float GetRight() const { return left_ + GetWidth(); }
    float GetBottom() const { return top_ + GetHeight(); }
    float GetCenterX() const { return left_ + GetWidth() * 0.5f; }
    float GetCenterY() const { return top_ + GetHeight() * 0.5f; }
    // The centre setters move the object without asking its owner, also while it is aligned.
    void SetCenterX(float x) { left_ = x - GetWidth() * 0.5f; }
    void SetCenterY(float y) { top_ = y - GetHeight() * 0.5f; }
    float GetAbsLeft() const { return abs_left_; }
    float GetAbsTop() const { return abs_top_; }
    const ClipRect& GetClipRect() const { return clip_rect_; }
    bool IsMouseOver() const { return mouse_over_; }

    Property<VAlign> Align;
    Property<float> Left;
    Property<float> Top;
    Property<float> Width;
    Property<float> Height;
    Property<const float> Right;
    Property<const float> Bottom;
    Property<float> CenterX;
    Property<float> CenterY;
    Property<const float> AbsLeft;
    Property<const float> AbsTop;
    Property<const bool> MouseOver;

    // Entering the rectangle sets Focus.
    bool focus_on_hover = false;
    // A container clips its children to its own rectangle.
    bool clip_children = false;
    // The engine's default font at construction; widgets draw with it.
    TileFont* font = nullptr;
    MethodBinding<void(GUIObject* sender)> OnMouseEnter;
    MethodBinding<void(GUIObject* sender)> OnMouseLeave;

private:
    friend class ObjectControl;  // lays its children out by writing their rectangles directly

    void BindProperties();

    VAlign align_ = vaNone;
    float left_;
    float top_;
    float width_;
    float height_;
    float abs_left_ = 0.0f;
    float abs_top_ = 0.0f;
    ClipRect clip_rect_;
    bool mouse_over_ = false;
};

}  // namespace qel

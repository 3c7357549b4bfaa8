#pragma once
// An updated object that its container also draws, with the visible, top-most and bottom-most
// states that the container keeps its drawing order by.
#include "engine/app/base/EnumObject.h"
#include "engine/core/Property.h"

namespace qel {

class VisualObject : public EnumObject {
public:
    VisualObject();

    // Each setter stores a change and reports it to the owner.
    virtual void SetVisible(bool visible);
    // Setting one of the two clears the other; the owner then moves the object to the front (or
    // the back), also when the value becomes false.
    virtual void SetTopMost(bool top_most);
    virtual void SetBottomMost(bool bottom_most);
    // Draws the object. The default hides the object, so that one that draws nothing leaves the
    // draw list after its first drawing.
    virtual void Draw();
    // The container's drawing entry: calls Draw.
    virtual void DrawObject();

    bool IsVisible() const { return visible_; }
    bool IsTopMost() const { return top_most_; }
    bool IsBottomMost() const { return bottom_most_; }

    Property<bool> Visible;
    Property<bool> TopMost;
    Property<bool> BottomMost;
    // Opacity that derived classes multiply into their colours.
    float Alpha = 1.0f;

private:
    bool visible_ = true;
    bool top_most_ = false;
    bool bottom_most_ = false;
};

}  // namespace qel

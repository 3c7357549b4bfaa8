/*
 * Gives a drawn object its visibility and its top-most and bottom-most places as properties bound
 * to setters. Each setter changes its flag and then tells the owner, when there is one.
 */
#include "engine/app/VisualObject.h"

#include "engine/app/ObjectControl.h"

namespace qel {

VisualObject::VisualObject() : EnumObject(true) {
    AddClassFlags(kClassDrawn);
    // Bound to this object, so assigning the Visible, TopMost or BottomMost property runs the
    // setter below.
    Visible.Bind<&VisualObject::IsVisible, &VisualObject::SetVisible>(this);
    TopMost.Bind<&VisualObject::IsTopMost, &VisualObject::SetTopMost>(this);
    BottomMost.Bind<&VisualObject::IsBottomMost, &VisualObject::SetBottomMost>(this);
}

void VisualObject::SetVisible(bool visible) {
    // An assignment of the value already held returns at once, so the owner hears only real
    // changes.
    if (visible_ == visible) return;
    visible_ = visible;
    if (GetOwner() != nullptr) GetOwner()->OnObjectVisible(this, visible);
}

void VisualObject::SetTopMost(bool top_most) {
    if (top_most_ == top_most) return;
    top_most_ = top_most;
    // Top-most and bottom-most exclude each other: clearing the other through its property runs
    // that setter, which tells the owner its own move first, so this setter's move comes last.
    if (top_most) BottomMost = false;
    if (GetOwner() != nullptr) GetOwner()->MoveToTop(this);
}

void VisualObject::SetBottomMost(bool bottom_most) {
    if (bottom_most_ == bottom_most) return;
    bottom_most_ = bottom_most;
    if (bottom_most) TopMost = false;
    if (GetOwner() != nullptr) GetOwner()->MoveToBottom(this);
}

void VisualObject::Draw() { Visible = false; }

void VisualObject::DrawObject() { Draw(); }

}  // namespace qel

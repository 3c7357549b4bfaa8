/*
 * Binds the three drawing-order properties to their setters. Each setter stores a changed value
 * and reports it to the owner through the shared call table; for an object without an owner, the
 * report does nothing.
 */
#include "engine/app/base/VisualObject.h"

#include "engine/app/base/VisualOwnerCalls.h"

namespace qel {

VisualObject::VisualObject() : EnumObject(true) {
    AddClassFlags(kClassDrawn);
    Visible.Bind<&VisualObject::IsVisible, &VisualObject::SetVisible>(this);
    TopMost.Bind<&VisualObject::IsTopMost, &VisualObject::SetTopMost>(this);
    BottomMost.Bind<&VisualObject::IsBottomMost, &VisualObject::SetBottomMost>(this);
}

void VisualObject::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    if (const VisualOwnerCalls* calls = VisualOwnerCallsFor(*this)) calls->object_visible(GetOwner(), this, visible);
}

void VisualObject::SetTopMost(bool top_most) {
    if (top_most_ == top_most) return;
    top_most_ = top_most;
    // Through the bound property this runs SetBottomMost, which also tells the owner; that
    // setter's equal-value check stops the two from bouncing back and forth.
    if (top_most) BottomMost = false;
    if (const VisualOwnerCalls* calls = VisualOwnerCallsFor(*this)) calls->move_to_top(GetOwner(), this);
}

void VisualObject::SetBottomMost(bool bottom_most) {
    if (bottom_most_ == bottom_most) return;
    bottom_most_ = bottom_most;
    if (bottom_most) TopMost = false;
    if (const VisualOwnerCalls* calls = VisualOwnerCallsFor(*this)) calls->move_to_bottom(GetOwner(), this);
}

// Assigning through Visible runs SetVisible, so the owner hears object_visible with false.
void VisualObject::Draw() { Visible = false; }

void VisualObject::DrawObject() { Draw(); }

}  // namespace qel

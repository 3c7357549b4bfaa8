// Keyboard selection of the object container.
#include <cmath>
#include <numbers>

#include "engine/app/ObjectControl.h"

namespace qel {

namespace {

// The direction of q seen from p in whole degrees: 0 right, 90 down, 180 left, 270 up.
int Direction(float px, float py, float qx, float qy) {
    // Equal x would divide by zero, so straight down or up is returned; the same point gives 270.
    if (qx == px) return qy > py ? 90 : 270;
    if (qy == py) return qx > px ? 0 : 180;
    // atan gives -90 to 90 degrees, turned into 0 to 360: q at (1, -1) from the origin gives -45
    // plus 360, 315; q at (-1, 1) gives -45 plus 180, 135. The cast cuts toward zero.
    double degrees = std::atan((qy - py) / (qx - px)) * 180.0 / std::numbers::pi;
    if (qx < px) degrees += 180.0;
    else if (qy < py) degrees += 360.0;
    return static_cast<int>(degrees);
}

}  // namespace

// The place of the focus object (when selectable), else of the selected object; -1 for none.
int ObjectControl::SelectionPlace() const {
    const List<Object*>& selectable = *GetClassList(kSelectableList);
    int32_t place = -1;
    // The focus object counts only with the selectable flag, and when it is not found in the list
    // the selected object is tried.
    if (focus_object_ != nullptr && (focus_object_->GetClassFlags() & kClassSelectable) != 0)
        place = selectable.Find(focus_object_);
    if (place < 0 && select_object_ != nullptr) place = selectable.Find(select_object_);
    return place;
}

Object* ObjectControl::SelectPrev() {
    const List<Object*>& selectable = *GetClassList(kSelectableList);
    if (selectable.GetCount() == 0) return nullptr;
    int32_t place = SelectionPlace();
    // Without a selection the first is taken; before the first it wraps: with three objects, place
    // 0 gives index -1, then 2.
    int32_t index = place < 0 ? 0 : place - 1;
    if (index < 0) index = selectable.GetCount() - 1;
    Object* object = *selectable.GetItem(index);
    SetSelectObject(object);
    return object;
}

Object* ObjectControl::SelectNext() {
    const List<Object*>& selectable = *GetClassList(kSelectableList);
    if (selectable.GetCount() == 0) return nullptr;
    int32_t place = SelectionPlace();
    int32_t index = place < 0 ? 0 : place + 1;
    // Past the last it wraps to the first.
    if (index >= selectable.GetCount()) index = 0;
    Object* object = *selectable.GetItem(index);
    SetSelectObject(object);
    return object;
}

Object* ObjectControl::SelectTowards(int angle) {
    // Null starts from the focus or selected object; when no object lies that way the start object
    // comes back and is selected again.
    Object* object = FindObjectByDirection(nullptr, angle);
    SetSelectObject(object);
    return object;
}

Object* ObjectControl::SelectUp() { return SelectTowards(270); }

Object* ObjectControl::SelectDown() { return SelectTowards(90); }

Object* ObjectControl::SelectLeft() { return SelectTowards(180); }

Object* ObjectControl::SelectRight() { return SelectTowards(0); }

Object* ObjectControl::FindObjectByDirection(Object* object, int angle) {
    const List<Object*>& selectable = *GetClassList(kSelectableList);
    if (object == nullptr) {
        if (selectable.GetCount() == 0) return nullptr;
        bool focus_selectable = focus_object_ != nullptr && (focus_object_->GetClassFlags() & kClassSelectable) != 0;
        object = focus_selectable ? focus_object_ : select_object_;
        if (object == nullptr) return nullptr;
    }
    const auto* from = dynamic_cast<const GUIObject*>(object);
    // A start object that is not a GUIObject has no centre and is returned as it is.
    if (from == nullptr) return object;
    const float px = from->GetCenterX(), py = from->GetCenterY();
    Object* best = nullptr;
    int best_distance = 0;
    // From the last to the first: of two at the same distance the later one wins.
    for (int32_t i = selectable.GetCount() - 1; i >= 0; --i) {
        Object* candidate = *selectable.GetItem(i);
        const auto* gui = dynamic_cast<const GUIObject*>(candidate);
        if (candidate == object || gui == nullptr) continue;
        const float qx = gui->GetCenterX(), qy = gui->GetCenterY();
        int diff = angle - Direction(px, py, qx, qy);
        // Kept within 44 degrees of the angle; adding 360 covers the wrap, as angle 0 and
        // direction 350 give -350, then 10.
        if (std::abs(diff) > 44 && std::abs(diff + 360) > 44) continue;
        // Truncated to whole pixels, so distances less than a pixel apart can count as equal.
        int distance = static_cast<int>(std::sqrt((px - qx) * (px - qx) + (py - qy) * (py - qy)));
        if (best == nullptr || distance < best_distance) {
            best = candidate;
            best_distance = distance;
        }
    }
    // With no candidate the start object is returned.
    return best != nullptr ? best : object;
}

}  // namespace qel

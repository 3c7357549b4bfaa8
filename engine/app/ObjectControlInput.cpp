// Input routing of the object container.
#include "engine/app/InputCodes.h"
#include "engine/app/ObjectControl.h"

namespace qel {

// Only a VisualObject can be top-most; any other object, and null, counts as ordinary.
bool ObjectControl::IsTopMostObject(const Object* object) const {
    const auto* visual = dynamic_cast<const VisualObject*>(object);
    return visual != nullptr && visual->IsTopMost();
}

// The input objects are visited from the last to the first. A top-most focus object goes before
// all of them; an ordinary one goes after the top-most ones, and presses then skip the input
// objects that are not drawn.
std::vector<Object*> ObjectControl::InputOrder(Route route) const {
    const List<Object*>& inputs = *GetClassList(kInputList);
    std::vector<Object*> order;
    order.reserve(static_cast<std::size_t>(inputs.GetCount()) + 1);
    // With kFocusThenInputs, or whenever the focus object is top-most, the focus object comes
    // first and then every input object from last to first, with no drawn filter even for
    // kDrawnTopMostFirst.
    if (route == kFocusThenInputs || (focus_object_ != nullptr && IsTopMostObject(focus_object_))) {
        if (focus_object_ != nullptr) order.push_back(focus_object_);
        for (int32_t i = inputs.GetCount() - 1; i >= 0; --i) order.push_back(*inputs.GetItem(i));
        return order;
    }
    bool drawn_only = route == kDrawnTopMostFirst;
    // Two passes over the list, top-most objects first. Example: inputs A (top-most), B, C
    // (top-most) with an ordinary focus F give C, A, F, B.
    for (bool top_most : {true, false}) {
        for (int32_t i = inputs.GetCount() - 1; i >= 0; --i) {
            Object* object = *inputs.GetItem(i);
            if (IsTopMostObject(object) != top_most) continue;
            if (drawn_only && (object->GetClassFlags() & kClassDrawn) == 0) continue;
            order.push_back(object);
        }
        // The focus object is placed between the passes and is not checked for the drawn flag.
        if (top_most && focus_object_ != nullptr) order.push_back(focus_object_);
    }
    return order;
}

template <class Call>
bool ObjectControl::Offer(Route route, Call call) {
    // The order is built once, before the first object is asked.
    ListVisit visit(*this, kInputList, InputOrder(route));
    while (Object* object = visit.Next()) {
        // Objects that are not EventObjects are passed over; the first one whose handler returns
        // true ends the offer.
        EventObject* event = dynamic_cast<EventObject*>(object);
        // A taker may be gone by now: it is not touched again.
        if (event != nullptr && call(event)) return true;
    }
    return false;
}

bool ObjectControl::Proc_MouseMove(int x, int y, uint32_t state) {
    // Taken before the offer, as handlers may change the focus object.
    bool focus_first = focus_object_ != nullptr && IsTopMostObject(focus_object_);
    if (Offer(kTopMostFirst, [&](EventObject* event) { return event->Proc_MouseMove(x, y, state); })) return true;
    // With a top-most focus and no taker, the container's own GUIObject handling is skipped and
    // the move is reported unhandled.
    if (focus_first) return false;
    return GUIObject::Proc_MouseMove(x, y, state);
}

bool ObjectControl::RouteButtonDown(int x, int y, uint32_t state, bool (EventObject::*press)(int, int, uint32_t)) {
    // Hover states are brought up to date before anyone sees the press.
    LifeWatch watch(*this);
    // Its result is ignored: a press is offered even when the move was taken.
    Proc_MouseMove(x, y, state);
    // A handler may have destroyed this container; then the press is reported handled and nothing
    // more is touched.
    if (!watch.Alive()) return true;
    // Presses reach only drawn input objects, top-most first, unless the focus object is top-most.
    return Offer(kDrawnTopMostFirst, [&](EventObject* event) { return (event->*press)(x, y, state); });
}

bool ObjectControl::RouteButtonUp(int x, int y, uint32_t state, bool (EventObject::*release)(int, int, uint32_t)) {
    LifeWatch watch(*this);
    Proc_MouseMove(x, y, state);
    if (!watch.Alive()) return true;
    // Releases and double clicks go to the focus object first, then to every input object, drawn
    // or not.
    return Offer(kFocusThenInputs, [&](EventObject* event) { return (event->*release)(x, y, state); });
}

bool ObjectControl::Proc_MouseLeftDown(int x, int y, uint32_t state) {
    return RouteButtonDown(x, y, state, &EventObject::Proc_MouseLeftDown);
}
bool ObjectControl::Proc_MouseMidDown(int x, int y, uint32_t state) {
    return RouteButtonDown(x, y, state, &EventObject::Proc_MouseMidDown);
}
bool ObjectControl::Proc_MouseRightDown(int x, int y, uint32_t state) {
    return RouteButtonDown(x, y, state, &EventObject::Proc_MouseRightDown);
}
bool ObjectControl::Proc_MouseLeftUp(int x, int y, uint32_t state) {
    return RouteButtonUp(x, y, state, &EventObject::Proc_MouseLeftUp);
}
// Double clicks take the release route, hover update first.
bool ObjectControl::Proc_MouseLeftDoubleClick(int x, int y, uint32_t state) {
    return RouteButtonUp(x, y, state, &EventObject::Proc_MouseLeftDoubleClick);
}
bool ObjectControl::Proc_MouseMidUp(int x, int y, uint32_t state) {
    return RouteButtonUp(x, y, state, &EventObject::Proc_MouseMidUp);
}
bool ObjectControl::Proc_MouseMidDoubleClick(int x, int y, uint32_t state) {
    return RouteButtonUp(x, y, state, &EventObject::Proc_MouseMidDoubleClick);
}
bool ObjectControl::Proc_MouseRightUp(int x, int y, uint32_t state) {
    return RouteButtonUp(x, y, state, &EventObject::Proc_MouseRightUp);
}
bool ObjectControl::Proc_MouseRightDoubleClick(int x, int y, uint32_t state) {
    return RouteButtonUp(x, y, state, &EventObject::Proc_MouseRightDoubleClick);
}

bool ObjectControl::Proc_MouseWheel(int x, int y, int delta) {
    // The wheel brings no hover update and goes focus first.
    return Offer(kFocusThenInputs, [&](EventObject* event) { return event->Proc_MouseWheel(x, y, delta); });
}

bool ObjectControl::Proc_Event(int a, int b) {
    return Offer(kFocusThenInputs, [&](EventObject* event) { return event->Proc_Event(a, b); });
}

bool ObjectControl::Proc_KeyDown(int key) {
    if (EventObject* focus = dynamic_cast<EventObject*>(focus_object_); focus != nullptr) {
        LifeWatch watch(*this);
        // Handled when the focus object took the key or when it destroyed this container.
        if (focus->Proc_KeyDown(key) || !watch.Alive()) return true;
    }
    // Without selectable objects, arrows fall through unhandled.
    if (GetClassList(kSelectableList)->GetCount() == 0) return false;
    switch (key) {
        // Arrow keys count as handled even when the selection stays where it was.
        case KeyUp: SelectUp(); return true;
        case KeyDown: SelectDown(); return true;
        case KeyLeft: SelectLeft(); return true;
        case KeyRight: SelectRight(); return true;
        default: return false;
    }
}

bool ObjectControl::Proc_JoystickDown(int button) {
    if (EventObject* focus = dynamic_cast<EventObject*>(focus_object_); focus != nullptr) {
        LifeWatch watch(*this);
        if (focus->Proc_JoystickDown(button) || !watch.Alive()) return true;
    }
    // A button the mapping turns into 0 is unhandled; otherwise the key goes through Proc_KeyDown,
    // so the focus object is asked a second time, now with the key.
    int key = JoystickButtonKey(button);
    return key != 0 && Proc_KeyDown(key);
}

bool ObjectControl::Proc_JoystickPress(int button) {
    auto* focus = dynamic_cast<EventObject*>(focus_object_);
    // Presses, releases and characters go to the focus object alone; false without one.
    return focus != nullptr && focus->Proc_JoystickPress(button);
}
bool ObjectControl::Proc_JoystickUp(int button) {
    auto* focus = dynamic_cast<EventObject*>(focus_object_);
    return focus != nullptr && focus->Proc_JoystickUp(button);
}
bool ObjectControl::Proc_KeyPress(int key) {
    auto* focus = dynamic_cast<EventObject*>(focus_object_);
    return focus != nullptr && focus->Proc_KeyPress(key);
}
bool ObjectControl::Proc_KeyUp(int key) {
    auto* focus = dynamic_cast<EventObject*>(focus_object_);
    return focus != nullptr && focus->Proc_KeyUp(key);
}
bool ObjectControl::Proc_Char(char16_t character) {
    auto* focus = dynamic_cast<EventObject*>(focus_object_);
    return focus != nullptr && focus->Proc_Char(character);
}

}  // namespace qel

/*
 * Gives every input operation a default that takes nothing, with Proc_Event also calling OnEvent,
 * and passes focus changes to OnFocus and then to the owner. The LifeWatch records made on the
 * stack of SetFocus are chained through watches_. The destructor clears each of them, so the
 * caller can tell whether a closure deleted the object.
 */
#include "engine/app/EventObject.h"

#include "engine/app/HeldPresses.h"
#include "engine/app/ObjectControl.h"

namespace qel {

EventObject::EventObject() {
    AddClassFlags(kClassInput);
    Focus.Bind<&EventObject::IsFocused, &EventObject::SetFocus>(this);
}

EventObject::~EventObject() {
    HeldPresses::Forget(this);
    // Every watch still on a stack learns that the object is gone; their destructors then leave
    // watches_ alone.
    for (LifeWatch* watch = watches_; watch != nullptr; watch = watch->next_) watch->object_ = nullptr;
}

EventObject::LifeWatch::~LifeWatch() {
    // Watches end in the reverse order of their creation, so the ending one is the head of the
    // list and its next becomes the new head.
    if (object_ != nullptr) object_->watches_ = next_;  // the innermost watch ends first
}

bool EventObject::Proc_MouseMove(int, int, uint32_t) { return false; }
bool EventObject::Proc_MouseWheel(int, int, int) { return false; }
bool EventObject::Proc_MouseLeftDown(int, int, uint32_t) { return false; }
bool EventObject::Proc_MouseLeftUp(int, int, uint32_t) { return false; }
bool EventObject::Proc_MouseLeftDoubleClick(int, int, uint32_t) { return false; }
bool EventObject::Proc_MouseMidDown(int, int, uint32_t) { return false; }
bool EventObject::Proc_MouseMidUp(int, int, uint32_t) { return false; }
bool EventObject::Proc_MouseMidDoubleClick(int, int, uint32_t) { return false; }
bool EventObject::Proc_MouseRightDown(int, int, uint32_t) { return false; }
bool EventObject::Proc_MouseRightUp(int, int, uint32_t) { return false; }
bool EventObject::Proc_MouseRightDoubleClick(int, int, uint32_t) { return false; }
bool EventObject::Proc_JoystickDown(int) { return false; }
bool EventObject::Proc_JoystickPress(int) { return false; }
bool EventObject::Proc_JoystickUp(int) { return false; }
bool EventObject::Proc_KeyDown(int) { return false; }
bool EventObject::Proc_KeyPress(int) { return false; }
bool EventObject::Proc_KeyUp(int) { return false; }
bool EventObject::Proc_Char(char16_t) { return false; }

bool EventObject::Proc_Event(int a, int b) {
    if (OnEvent) OnEvent(a, b);
    return false;
}

void EventObject::SetFocus(bool focused) {
    // An unchanged value returns at once, so OnFocus and the owner hear only of changes.
    if (focused_ == focused) return;
    focused_ = focused;
    // Made before OnFocus, which may delete this object; after that call, only the watch may be
    // read.
    LifeWatch watch(*this);
    if (OnFocus) OnFocus(this, focused);
    // Skipped when the closure deleted the object, because GetOwner would then read freed memory.
    if (watch.Alive() && GetOwner() != nullptr) GetOwner()->OnObjectFocus(this, focused);
}

}  // namespace qel

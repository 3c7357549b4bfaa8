/*
 * Runs a flow object's frame: its own Update and Draw, then its contained objects, and DrawTop
 * last, over them. Input goes to the contained objects first and reaches the object's closure only
 * when they leave it; mouse moves are the exception, and their closure always hears them. The
 * object owns the successor in next_object until GetNextObject hands it over, and it deletes a
 * successor that was never handed over.
 */
#include "engine/app/FlowObject.h"

#include "engine/app/InputCodes.h"
#include "engine/graphics/RenderState.h"

namespace qel {

namespace {

// The objects first; an event they leave goes to the closure when there is one.
template <class Closure, class... Args>
bool ObjectsThenClosure(bool taken, const Closure& closure, Args... args) {
    // An event the objects took never reaches the closure.
    if (taken) return true;
    // Without a closure, an event the objects left stays untaken.
    return closure ? closure(args...) : false;
}

}  // namespace

FlowObject::FlowObject() {
    AddClassFlags(kClassFlow);
    FlowObjectState.Bind<&FlowObject::GetFlowState>(this);
}

FlowObject::~FlowObject() {
    // OnDestroy runs first, while next_object and the rest of the object still exist.
    if (OnDestroy) OnDestroy(this);
    // A successor that was never handed over is deleted together with its holder; deleting null
    // does nothing.
    delete next_object;
    next_object = nullptr;
}

FlowObject* FlowObject::GetNextObject() {
    FlowObject* next = next_object;
    // Cleared so that this object's destructor does not delete the successor the caller now owns.
    next_object = nullptr;
    return next;
}

void FlowObject::ObjectReturn(FlowObject* object) {
    if (OnReturn) OnReturn(object);
}

void FlowObject::UpdateObject() {
    Update();
    // The contained objects update only while their container is enabled, and after the flow
    // object's own Update.
    if (objects.IsEnabled()) objects.Update();
}

void FlowObject::DrawObject() {
    Draw();
    // DrawTop runs even when the contained objects are hidden, over everything drawn before it.
    if (objects.IsVisible()) objects.DrawObject();
    DrawTop();
}

void FlowObject::DrawAreas(const std::vector<ClipRect>& areas) {
    for (const ClipRect& area : areas) {
        // The bound is left, top, width, height: an area at (10, 20) of 100 by 50 gives {10, 20,
        // 100, 50}.
        const int32_t bound[4] = {area.left, area.top, area.width, area.height};
        // The whole object is drawn once for each area, clipped to it; the bound is lifted after
        // each area, so it does not carry over.
        BoundScissor(bound);
        DrawObject();
        BoundScissor(nullptr);
    }
}

bool FlowObject::Proc_MouseMove(int x, int y, uint32_t state) {
    // The objects see the move first; with a closure, its result replaces theirs, and without one
    // their result stands.
    bool taken = objects.Proc_MouseMove(x, y, state);
    // The closure hears every move, also one that the objects took.
    return OnMouseMove ? OnMouseMove(x, y, state) : taken;
}

bool FlowObject::Proc_MouseWheel(int x, int y, int delta) {
    return ObjectsThenClosure(objects.Proc_MouseWheel(x, y, delta), OnMouseWheel, x, y, delta);
}
bool FlowObject::Proc_MouseLeftDown(int x, int y, uint32_t state) {
    return ObjectsThenClosure(objects.Proc_MouseLeftDown(x, y, state), OnMouseLeftDown, x, y, state);
}
bool FlowObject::Proc_MouseLeftUp(int x, int y, uint32_t state) {
    return ObjectsThenClosure(objects.Proc_MouseLeftUp(x, y, state), OnMouseLeftUp, x, y, state);
}
bool FlowObject::Proc_MouseLeftDoubleClick(int x, int y, uint32_t state) {
    return ObjectsThenClosure(objects.Proc_MouseLeftDoubleClick(x, y, state), OnMouseLeftDoubleClick, x, y, state);
}
bool FlowObject::Proc_MouseMidDown(int x, int y, uint32_t state) {
    return ObjectsThenClosure(objects.Proc_MouseMidDown(x, y, state), OnMouseMidDown, x, y, state);
}
bool FlowObject::Proc_MouseMidUp(int x, int y, uint32_t state) {
    return ObjectsThenClosure(objects.Proc_MouseMidUp(x, y, state), OnMouseMidUp, x, y, state);
}
bool FlowObject::Proc_MouseMidDoubleClick(int x, int y, uint32_t state) {
    return ObjectsThenClosure(objects.Proc_MouseMidDoubleClick(x, y, state), OnMouseMidDoubleClick, x, y, state);
}
bool FlowObject::Proc_MouseRightDown(int x, int y, uint32_t state) {
    return ObjectsThenClosure(objects.Proc_MouseRightDown(x, y, state), OnMouseRightDown, x, y, state);
}
bool FlowObject::Proc_MouseRightUp(int x, int y, uint32_t state) {
    return ObjectsThenClosure(objects.Proc_MouseRightUp(x, y, state), OnMouseRightUp, x, y, state);
}
bool FlowObject::Proc_MouseRightDoubleClick(int x, int y, uint32_t state) {
    return ObjectsThenClosure(objects.Proc_MouseRightDoubleClick(x, y, state), OnMouseRightDoubleClick, x, y, state);
}

bool FlowObject::Proc_JoystickDown(int button) {
    if (objects.Proc_JoystickDown(button)) return true;
    // A closure for joystick down takes the place of the key mapping below, whatever it returns.
    if (OnJoystickDown) return OnJoystickDown(button);
    // A key of 0 is left untaken; any other key goes through the virtual Proc_KeyDown, so the
    // objects and then OnKeyDown are offered it as a key down.
    int key = JoystickButtonKey(button);
    return key != 0 && Proc_KeyDown(key);
}

bool FlowObject::Proc_JoystickPress(int button) {
    // Only a joystick down is turned into a key; a press or an up is not.
    return ObjectsThenClosure(objects.Proc_JoystickPress(button), OnJoystickPress, button);
}
bool FlowObject::Proc_JoystickUp(int button) {
    return ObjectsThenClosure(objects.Proc_JoystickUp(button), OnJoystickUp, button);
}
bool FlowObject::Proc_KeyDown(int key) { return ObjectsThenClosure(objects.Proc_KeyDown(key), OnKeyDown, key); }
bool FlowObject::Proc_KeyPress(int key) { return ObjectsThenClosure(objects.Proc_KeyPress(key), OnKeyPress, key); }
bool FlowObject::Proc_KeyUp(int key) { return ObjectsThenClosure(objects.Proc_KeyUp(key), OnKeyUp, key); }
bool FlowObject::Proc_Char(char16_t character) {
    return ObjectsThenClosure(objects.Proc_Char(character), OnChar, character);
}
// Unlike EventObject's Proc_Event, here the OnEvent closure's result decides whether the event is
// taken.
bool FlowObject::Proc_Event(int a, int b) { return ObjectsThenClosure(objects.Proc_Event(a, b), OnEvent, a, b); }

}  // namespace qel

#include "engine/app/InputPlugIn.h"

#include "engine/app/EventObject.h"
#include "engine/app/HeldPresses.h"
#include "engine/app/InputCodes.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/PlugInRegistry.h"

namespace qel {

namespace {

InputPlugInInterface* current_table = nullptr;
EventObject* receiver = nullptr;
long forwarded_events = 0;

// The held keys and joystick buttons, and the receivers their presses went to.
HeldPresses& KeyPresses() {
    static HeldPresses presses;
    return presses;
}
HeldPresses& JoystickPresses() {
    static HeldPresses presses;
    return presses;
}

// The six callbacks handed to the plug-in: each forwards its code to the receiver's operation;
// a press or a release is noted first (presses, null for a repeat).
template <bool (EventObject::*Operation)(int), HeldPresses& (*Presses)(), bool Down>
bool Forward(int32_t code) {
    ++forwarded_events;
    if constexpr (Presses != nullptr) {
        if constexpr (Down) {
            Presses().Pressed(code, receiver);
        } else {
            Presses().Released(code, receiver);
        }
    }
    return receiver != nullptr && (receiver->*Operation)(code);
}

}  // namespace

uint32_t MakeMouseState(uint32_t mouse_keys) {
    uint32_t state = 0;
    if (mouse_keys & 0x0001) state |= msLeftHeld;   // left button
    if (mouse_keys & 0x0002) state |= msRightHeld;  // right button
    if (mouse_keys & 0x0010) state |= msMidHeld;    // middle button
    if (mouse_keys & 0x0004) state |= msShift;
    if (mouse_keys & 0x0008) state |= msControl;
    return state;
}

InputPlugInInterface* LoadInputPlugIn(const char16_t* kind, uint32_t version, const char16_t* name) {
    return LoadPlugInInterface(GetKeyboardRegistry(), kind, version, String(name));
}

InputPlugInInterface* LoadKeyboardPlugIn(const char16_t* name) {
    return LoadInputPlugIn(u"Keyboard", kKeyboardInterfaceVersion, name);
}

bool StartInputPlugIn(void* window, int32_t value) {
    current_table = LoadKeyboardPlugIn(u"DirectInput");
    // The instance handle of a Windows program has no counterpart here: the plug-in gets none.
    if (current_table == nullptr || current_table->Init == nullptr ||
        !current_table->Init(nullptr, window, &Forward<&EventObject::Proc_KeyDown, &KeyPresses, true>,
                             &Forward<&EventObject::Proc_KeyPress, nullptr, true>,
                             &Forward<&EventObject::Proc_KeyUp, &KeyPresses, false>,
                             &Forward<&EventObject::Proc_JoystickDown, &JoystickPresses, true>,
                             &Forward<&EventObject::Proc_JoystickPress, nullptr, true>,
                             &Forward<&EventObject::Proc_JoystickUp, &JoystickPresses, false>)) {
        current_table = nullptr;
        LogError(u"初始化输入插件失败！");
        return false;
    }
    if (current_table->SetParam != nullptr) current_table->SetParam(value);
    return true;
}

void UpdateInputPlugIn() {
    if (current_table != nullptr && current_table->Update != nullptr) current_table->Update();
}

void ActivateInputPlugIn(bool active) {
    if (current_table != nullptr && current_table->Activate != nullptr) current_table->Activate(active);
}

void CloseInputPlugIn() {
    if (current_table != nullptr && current_table->Close != nullptr) current_table->Close();
    current_table = nullptr;
    GetKeyboardRegistry().Clear();
}

InputPlugInInterface* GetInputPlugIn() { return current_table; }

void SetInputReceiver(EventObject* object) {
    receiver = object;
    if (object == nullptr) return;
    // The keys and buttons let go while another receiver had the input, as their ups.
    for (int key : KeyPresses().TakeOwed(object)) {
        ++forwarded_events;
        object->Proc_KeyUp(key);
    }
    for (int button : JoystickPresses().TakeOwed(object)) {
        ++forwarded_events;
        object->Proc_JoystickUp(button);
    }
}

EventObject* GetInputReceiver() { return receiver; }

long GetForwardedInputCount() { return forwarded_events; }

}  // namespace qel

#pragma once
// The bridge to the input plug-in ("Keyboard.DirectInput"): loading it through the plug-in host,
// its start, per-frame update, activation and close, and the input receiver its six callbacks
// forward key and joystick codes to. The plug-in calls back only from within Update, on the main
// thread, so the receivers are called without locks. Main thread only.
#include <cstdint>

#include "engine/core/PlugInInterface.h"

namespace qel {

class EventObject;

// The table of the input plug-in of that kind and name ("Keyboard" + "." + name): the remembered
// one (a remembered failure gives null without touching the host again), else loaded; a plug-in
// whose version is below the one asked, or that gives no table of it, is refused and remembered.
InputPlugInInterface* LoadInputPlugIn(const char16_t* kind, uint32_t version, const char16_t* name);
// LoadInputPlugIn("Keyboard", 2, name).
InputPlugInInterface* LoadKeyboardPlugIn(const char16_t* name);

// Loads "DirectInput" and starts it on the window (the host's window handle) with the six
// callbacks, then hands it value. False, logged, when it is missing or refuses to start.
bool StartInputPlugIn(void* window, int32_t value);
// The plug-in's per-frame poll; nothing without a plug-in.
void UpdateInputPlugIn();
void ActivateInputPlugIn(bool active);
// Closes the plug-in and forgets every table of the registry; the libraries stay loaded until
// the core unloads all plug-ins.
void CloseInputPlugIn();
// The current table; null before StartInputPlugIn succeeded and after CloseInputPlugIn.
InputPlugInInterface* GetInputPlugIn();

// The object the callbacks forward to; null drops them (they return false). A key or joystick
// button whose press went to object and that was let go while another object had the input is
// handed to it now as its up (HeldPresses).
void SetInputReceiver(EventObject* object);
EventObject* GetInputReceiver();
// How many key and joystick events the plug-in has forwarded so far (the main loop redraws after
// any).
long GetForwardedInputCount();

}  // namespace qel

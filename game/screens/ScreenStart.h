#pragma once
// Starting a screen from an input handler. Two inputs of one poll (two keys, two clicks) reach
// the handlers before the flow control's next state step; the second must not overwrite, and so
// lose, the successor the first one named, nor undo a return already asked for.
#include "engine/app/FlowObject.h"

namespace avg {

// True while the flow object has neither a successor waiting nor an end asked for.
inline bool CanStartScreen(const qel::FlowObject& owner) {
    return owner.next_object == nullptr && owner.flow_state != qel::FlowObject::fosReturn &&
           owner.flow_state != qel::FlowObject::fosExit;
}

// Names the screen the owner's successor with the flow state (the flow control's call and
// call-over operations on the active object do the same).
inline void StartScreen(qel::FlowObject& owner, qel::FlowObject* screen, int state) {
    owner.next_object = screen;
    owner.flow_state = state;
}

}  // namespace avg

#pragma once
// The bits of Object::ClassFlags: each constructor of the object hierarchy ORs in its own, and a
// container sorts its children into its class lists by them.
namespace qel {

enum ObjectClassFlag : unsigned {
    kClassUpdated = 0x01,     // updated every frame
    kClassDrawn = 0x02,       // drawn
    kClassInput = 0x04,       // receives input
    kClassFlow = 0x08,        // a flow object
    kClassContainer = 0x10,   // a container: children report their destruction to it
    kClassUntold = 0x20,      // a container that is not told when its children go
    kClassGUI = 0x40,         // has a rectangle and an alignment
    kClassRadio = 0x80,       // belongs to a radio group
    kClassSelectable = 0x100, // can hold the keyboard selection
};

}  // namespace qel

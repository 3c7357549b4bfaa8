#pragma once
// An object that its container updates every frame while class bit 0x01 is set.
#include "engine/app/base/ClassFlags.h"
#include "engine/core/Object.h"

namespace qel {

class EnumObject : public Object {
public:
    // With update set, the object takes part in its container's updates.
    explicit EnumObject(bool update);

    // The default update runs once: it clears bit 0x01 and has the owner drop the object from its
    // update list.
    virtual void Update();
};

}  // namespace qel

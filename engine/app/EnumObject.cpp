/*
 * Marks itself as needing an update when asked; Update clears the mark and tells the owner.
 */
#include "engine/app/EnumObject.h"

#include "engine/app/ObjectControl.h"

namespace qel {

EnumObject::EnumObject(bool update) {
    if (update) AddClassFlags(kClassUpdated);
}

void EnumObject::Update() {
    RemoveClassFlags(kClassUpdated);
    if (GetOwner() != nullptr) GetOwner()->OnObjectUpdate(this, false);
}

}  // namespace qel

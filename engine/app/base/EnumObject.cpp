/*
 * Implements the one-shot default update, so an object that does not override Update leaves its
 * owner's updates after the first call.
 */
#include "engine/app/base/EnumObject.h"

#include "engine/app/base/VisualOwnerCalls.h"

namespace qel {

EnumObject::EnumObject(bool update) {
    if (update) AddClassFlags(kClassUpdated);
}

void EnumObject::Update() {
    RemoveClassFlags(kClassUpdated);
    if (const VisualOwnerCalls* calls = VisualOwnerCallsFor(*this)) calls->object_update(GetOwner(), this, false);
}

}  // namespace qel

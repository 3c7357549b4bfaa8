#include "engine/core/Object.h"

#include <atomic>

namespace qel {

namespace {
std::atomic<const ObjectOwnerCalls*> owner_calls{nullptr};

// The two owner bits the destructor reads; the application layer names the whole word's bits.
constexpr unsigned kOwnerIsContainer = 0x10;
constexpr unsigned kOwnerIsUntold = 0x20;

const ObjectOwnerCalls* OwnerCalls() { return owner_calls.load(std::memory_order_acquire); }
}  // namespace

void SetObjectOwnerCalls(const ObjectOwnerCalls* calls) { owner_calls.store(calls, std::memory_order_release); }

Object::Object() {
    Owner.Bind<&Object::GetOwner, &Object::SetOwner>(this);
    ClassFlags.Bind<&Object::GetClassFlags>(this);
    Enabled.Bind<&Object::IsEnabled, &Object::SetEnabled>(this);
}

Object::~Object() {
    // A container forgets the object before its memory goes; one marked 0x20 is not told.
    const ObjectOwnerCalls* calls = OwnerCalls();
    if (owner_ != nullptr && calls != nullptr) {
        unsigned flags = calls->class_flags(owner_);
        if ((flags & kOwnerIsContainer) != 0 && (flags & kOwnerIsUntold) == 0) calls->unlink(owner_, this);
    }
}

void Object::SetOwner(ObjectControl* owner) {
    if (owner_ != nullptr && leave_binding) leave_binding(owner_, this);
    owner_ = owner;
    if (owner_ != nullptr && join_binding) join_binding(owner_, this);
}

void Object::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    const ObjectOwnerCalls* calls = OwnerCalls();
    if (owner_ != nullptr && calls != nullptr) calls->object_enabled(owner_, this, enabled);
}

void Object::DeleteLater() {
    if (delete_requested_) return;
    delete_requested_ = true;
    const ObjectOwnerCalls* calls = OwnerCalls();
    if (owner_ != nullptr && calls != nullptr) calls->delete_later(owner_, this);
}

}  // namespace qel

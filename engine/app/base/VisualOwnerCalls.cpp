/*
 * Holds the process-wide owner call table in an atomic pointer; the release store and the acquire
 * load let a thread that reads the pointer see the filled entries.
 */
#include "engine/app/base/VisualOwnerCalls.h"

#include <atomic>

#include "engine/core/Object.h"

namespace qel {

namespace {
std::atomic<const VisualOwnerCalls*> owner_calls{nullptr};
}  // namespace

void SetVisualOwnerCalls(const VisualOwnerCalls* calls) { owner_calls.store(calls, std::memory_order_release); }

const VisualOwnerCalls* GetVisualOwnerCalls() { return owner_calls.load(std::memory_order_acquire); }

const VisualOwnerCalls* VisualOwnerCallsFor(const Object& object) {
    return object.GetOwner() != nullptr ? GetVisualOwnerCalls() : nullptr;
}

}  // namespace qel

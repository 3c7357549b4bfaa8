#pragma once
// The container operations that updated and drawn objects call on their owner. This layer lies
// below the container's, so the container fills the table in when it is first constructed: an
// object can only have an owner once a container exists. Calls without a table do nothing.
namespace qel {

class Object;
class ObjectControl;

struct VisualOwnerCalls {
    void (*object_update)(ObjectControl* owner, Object* object, bool on);
    void (*object_visible)(ObjectControl* owner, Object* object, bool visible);
    void (*move_to_top)(ObjectControl* owner, Object* object);
    void (*move_to_bottom)(ObjectControl* owner, Object* object);
};

void SetVisualOwnerCalls(const VisualOwnerCalls* calls);
const VisualOwnerCalls* GetVisualOwnerCalls();
// The table when object has an owner to tell, else null.
const VisualOwnerCalls* VisualOwnerCallsFor(const Object& object);

}  // namespace qel

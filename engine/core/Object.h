#pragma once
// The root of the engine's classes and the object base with an owner container.
//
// qel::Object carries a name, its owner (a qel::ObjectControl of the application layer), a word of
// class bits set by the constructors of the hierarchy, an enabled flag and deferred deletion. It
// tells its owner about changes through the owner's notification operations; the owner alone
// changes its own lists. Objects belong to the main thread; nothing here locks.
#include "engine/core/MethodBinding.h"
#include "engine/core/Property.h"
#include "engine/core/String.h"

namespace qel {

class ObjectControl;
class Object;

// The container operations that an object calls on its owner. The container class fills this in
// when it is first constructed, so that the core needs no link to the application layer: an
// object can only have an owner once a container exists.
struct ObjectOwnerCalls {
    unsigned (*class_flags)(const ObjectControl* owner);
    bool (*unlink)(ObjectControl* owner, Object* object);
    void (*object_enabled)(ObjectControl* owner, Object* object, bool enabled);
    void (*delete_later)(ObjectControl* owner, Object* object);
};
void SetObjectOwnerCalls(const ObjectOwnerCalls* calls);

class _Object {
public:
    _Object() = default;
    virtual ~_Object() = default;
};

class Object : public _Object {
public:
    Object();
    ~Object() override;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Calls the leave binding for the old owner, stores the new one (null, or the same one again,
    // is fine), then calls the join binding for the new one. Also the setter of Owner.
    virtual void SetOwner(ObjectControl* owner);
    // A change is stored and reported to the owner (OnObjectEnabled).
    virtual void SetEnabled(bool enabled);
    // Marks the object once and asks the owner to delete it at its next update. Without an owner
    // the object is only marked.
    virtual void DeleteLater();

    ObjectControl* GetOwner() const { return owner_; }
    unsigned GetClassFlags() const { return class_flags_; }
    bool IsEnabled() const { return enabled_; }
    bool IsDeleteRequested() const { return delete_requested_; }

    PropertyObject<ObjectControl> Owner;
    Property<const unsigned> ClassFlags;
    Property<bool> Enabled;

    String name;
    // Called with (owner, this object) after the object gets a new owner, and before it leaves its
    // owner; both unset after construction.
    MethodBinding<void(ObjectControl*, Object*)> join_binding;
    MethodBinding<void(ObjectControl*, Object*)> leave_binding;

protected:
    void AddClassFlags(unsigned flags) { class_flags_ |= flags; }
    void RemoveClassFlags(unsigned flags) { class_flags_ &= ~flags; }

private:
    ObjectControl* owner_ = nullptr;
    unsigned class_flags_ = 0;
    bool delete_requested_ = false;
    bool enabled_ = true;
};

}  // namespace qel

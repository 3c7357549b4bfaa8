#pragma once
// The container of a screen's objects. It owns its children and keeps them in per-class lists that
// its children's reports (enabled, visible, update wish, deferred deletion, destruction) keep
// current; only the container changes its lists. Main thread only.
//
// This is the membership core: adding, unlinking, deleting (also deferred), the update and
// drawing-order lists. Input routing, focus moves, layout and drawing come with the GUI objects.
#include <vector>

#include "engine/app/VisualObject.h"

namespace qel {

class ObjectControl : public VisualObject {
public:
    // The class lists; an object joins every list whose test it passes when it is added.
    enum ClassList {
        kNamedList,       // the name is not empty
        kContainerList,   // class bit 0x10
        kUpdateList,      // bit 0x01 and enabled
        kDrawList,        // bit 0x02 and visible; index 0 is the front
        kInputList,       // bit 0x04 and enabled
        kUntoldList,      // bit 0x20
        kGUIList,         // bit 0x40
        kAlignedList,     // GUI objects with an alignment
        kRadioList,       // radio objects of a group
        kSelectableList,  // bit 0x100
        kClassListCount
    };

    ObjectControl();
    ~ObjectControl() override;

    // Adopts object: it joins the lists it belongs to and this container becomes its owner. A new
    // ordinary object lands at the back of the drawing order. Null does nothing.
    virtual void Add(Object* object);
    // Removes a child from every list, the delete queue and the focus stack, without deleting it,
    // and clears its owner; false when it is not a child.
    virtual bool Unlink(Object* object);
    // Unlinks and deletes a child; false for null or a stranger.
    virtual bool Delete(Object* object);
    // Deletes every child, the last added first.
    virtual void Clear();
    // Forgets every child without deleting it.
    virtual void UnlinkAll();
    bool IsMember(const Object* object) const;

    // Queues a child for deletion at the next Update; a child already queued is not added again.
    virtual void DeleteLater(Object* object);
    using VisualObject::DeleteLater;

    // Reports of the children.
    virtual void OnObjectEnabled(Object* object, bool enabled);
    // Puts a child into (on) or out of the update list; a stranger is logged and ignored.
    virtual void OnObjectUpdate(Object* object, bool on);
    virtual void OnObjectVisible(Object* object, bool visible);

    // Deletes the queued children, then updates every object of the update list, the last first.
    void Update() override;
    // A container draws no background of its own; derived containers do.
    void Draw() override {}

    // Drawing order: a top-most object goes to the front, any other just behind the top-most ones.
    virtual void MoveToTop(Object* object);
    virtual void MoveToBottom(Object* object);

    // Focus and selection as far as membership needs them.
    Object* GetFocusObject() const { return focus_object_; }
    Object* GetSelectObject() const { return select_object_; }
    void SetFocusObject(Object* object) { focus_object_ = object; }
    void SetSelectObject(Object* object) { select_object_ = object; }
    void PushFocus();

    const std::vector<Object*>& GetObjects() const { return objects_; }
    const std::vector<Object*>& GetClassList(ClassList index) const { return lists_[index]; }
    const std::vector<Object*>& GetDeleteQueue() const { return delete_queue_; }
    const std::vector<Object*>& GetFocusStack() const { return focus_stack_; }

protected:
    // True when object belongs to class list index.
    virtual bool IsObjectOfClass(const Object* object, int index) const;

private:
    static bool Contains(const std::vector<Object*>& list, const Object* object);
    static void Remove(std::vector<Object*>& list, const Object* object);
    void AppendTo(ClassList index, Object* object);

    std::vector<Object*> objects_;
    std::vector<Object*> lists_[kClassListCount];
    Object* focus_object_ = nullptr;
    Object* select_object_ = nullptr;
    std::vector<Object*> delete_queue_;
    std::vector<Object*> focus_stack_;
};

}  // namespace qel

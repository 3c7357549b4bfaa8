#pragma once
// The container of a screen's objects. It owns its children and keeps them in ten class lists
// that its children's reports (enabled, visible, focus, align, update wish, checked, deferred
// deletion, destruction) keep current; only the container changes its lists. It offers input to
// its children first, updates, draws and lays them out, holds the input focus and the keyboard
// selection and deletes children later on request. A container is itself a GUI object, so
// containers nest. Main thread only.
//
// Every visit of a list works on the list as it stood when the visit began: a child that leaves
// the list meanwhile (deleted, unlinked, hidden, disabled) is skipped, none is visited twice, and
// objects added meanwhile wait for the next visit. So input handlers, updates and closures may
// change the container's children, themselves included.
#include <cstdint>
#include <vector>

#include "engine/app/GUIObject.h"
#include "engine/core/ClasList.h"
#include "engine/core/List.h"

namespace qel {

namespace gui {
class RadioObject;
}

class ObjectControl : public ClasList<Object>, public GUIObject {
public:
    // The class lists; an object joins every list whose test it passes when it is added.
    enum ClassList {
        kNamedList,       // the name is not empty
        kContainerList,   // class bit 0x10
        kUpdateList,      // bit 0x01 and enabled
        kDrawList,        // bit 0x02 and visible; index 0 is the front
        kInputList,       // bit 0x04 and enabled; never the focus object
        kUntoldList,      // bit 0x20
        kGUIList,         // bit 0x40
        kAlignedList,     // GUI objects with an alignment 1-14
        kRadioList,       // radio objects of a group
        kSelectableList,  // bit 0x100
        kClassListCount
    };

    ObjectControl();
    ~ObjectControl() override;

    // Membership. Add adopts the object (null does nothing, a child stays as it is, a child of
    // another container leaves that one first): it joins its lists, this container becomes its
    // owner, a top-most or bottom-most object takes its place in the drawing order (an ordinary
    // one lands at the back), the layout is redone and an object that already holds the focus
    // becomes the focus object.
    void Add(Object* object) override;
    // Deletes every child, the last added first, after forgetting focus, selection, focus stack
    // and delete queue and clearing every child's owner.
    void Clear() override;
    // Takes a child off every list, the delete queue and the focus stack without deleting it and
    // clears its owner; false when it is not a child.
    bool Unlink(Object* object) override;
    // Unlinks and deletes a child; false for null or a stranger.
    bool Delete(Object* object) override;
    // As Clear, without deleting.
    void UnlinkAll() override;
    virtual void ClearObject() { Clear(); }
    virtual void AddObject(Object* object) { Add(object); }
    virtual bool UnlinkObject(Object* object) { return Unlink(object); }
    bool IsMember(const Object* object) const;
    // The first named object of that exact name, searched here from the last named child to the
    // first, then in the child containers; null when not found.
    Object* FindObject(const String& name) const;

    // Input, children first; the first one that takes an event ends its visit. Presses, releases
    // and double clicks are preceded by the container's own mouse move with the same position.
    // A move that only ends a hover is not taken (Proc_MouseMove of GUIObject), so it goes on to
    // the object the pointer moved onto.
    bool Proc_MouseMove(int x, int y, uint32_t state) override;
    bool Proc_MouseWheel(int x, int y, int delta) override;
    bool Proc_MouseLeftDown(int x, int y, uint32_t state) override;
    bool Proc_MouseLeftUp(int x, int y, uint32_t state) override;
    bool Proc_MouseLeftDoubleClick(int x, int y, uint32_t state) override;
    bool Proc_MouseMidDown(int x, int y, uint32_t state) override;
    bool Proc_MouseMidUp(int x, int y, uint32_t state) override;
    bool Proc_MouseMidDoubleClick(int x, int y, uint32_t state) override;
    bool Proc_MouseRightDown(int x, int y, uint32_t state) override;
    bool Proc_MouseRightUp(int x, int y, uint32_t state) override;
    bool Proc_MouseRightDoubleClick(int x, int y, uint32_t state) override;
    // A button nobody takes becomes its key for Proc_KeyDown.
    bool Proc_JoystickDown(int button) override;
    bool Proc_JoystickPress(int button) override;
    bool Proc_JoystickUp(int button) override;
    // The focus object only; arrow keys it does not take move the selection while there are
    // selectable children.
    bool Proc_KeyDown(int key) override;
    bool Proc_KeyPress(int key) override;
    bool Proc_KeyUp(int key) override;
    bool Proc_Char(char16_t character) override;
    bool Proc_Event(int a, int b) override;

    // Docks and places the aligned children in the container's rectangle.
    virtual void Layout();
    // Gives the GUI children their clip rectangle: the container's own, or its rectangle on the
    // canvas when it clips its children. A container without owner clips to the canvas.
    virtual void UpdateClipRect();
    // Losing the focus also takes it from the focus object, down the chain.
    void SetFocus(bool focused) override;
    // The nearest selectable child from object (null: the focus or selected object) whose
    // direction lies within 44 degrees of angle (0 right, 90 down, 180 left, 270 up); the object
    // itself when there is none.
    virtual Object* FindObjectByDirection(Object* object, int angle);

    // Reports of the children.
    virtual void OnObjectEnabled(Object* object, bool enabled);
    // A stranger is logged and ignored.
    virtual void OnObjectUpdate(Object* object, bool on);
    // A shown object returns at the back of the drawing order.
    virtual void OnObjectVisible(Object* object, bool visible);
    virtual void OnObjectEvent(Object* object, bool on);
    virtual void OnObjectFocus(Object* object, bool focused);
    // Called before the object stores its new alignment.
    virtual void OnObjectAlign(GUIObject* object, VAlign align);
    // Unchecks the other radio objects of the object's group.
    virtual void OnObjectChecked(gui::RadioObject* object);
    // Queues a child for deletion at the next Update, once.
    virtual void DeleteLater(Object* object);
    using GUIObject::DeleteLater;

    // The layout is redone at the next Update (also in the child containers).
    virtual void ResetLayout();
    // Lays out, clips and positions the children when the layout was reset.
    virtual void RefreshLayout();

    // Deletes the queued children, refreshes the layout, then updates the update list, the last
    // added first.
    void Update() override;
    // A container draws no background or overlay of its own; derived containers do.
    void Draw() override {}
    virtual void DrawTop() {}
    // Draw, then the children from the back to the front, then DrawTop.
    void DrawObject() override { DrawPlaced(true, true); }

    // Every child drawn rests (a drawn object that is not a GUI object may move), and the next
    // update changes nothing of the layout.
    bool IsResting(std::vector<ClipRect>* moving) const override;

    // Drawing order, index 0 the front.
    virtual void MoveToTop(Object* object);
    virtual void MoveToBottom(Object* object);
    virtual void MoveUp(Object* object);
    virtual void MoveDown(Object* object);
    virtual void MoveBefore(Object* object, Object* other);
    virtual void MoveAfter(Object* object, Object* other);

    // Centres the object (-1) or puts its centre at x (y), and ends its alignment.
    virtual void CenterObjectX(GUIObject* object, float x);
    virtual void CenterObjectY(GUIObject* object, float y);
    // Both, keeping the alignment; centred both ways, the object keeps its place and ignores
    // later Left and Top settings.
    void CenterObject(GUIObject* object, float x, float y);

    // Keyboard selection; each gives the new selected object.
    virtual Object* SelectPrev();
    virtual Object* SelectNext();
    virtual Object* SelectUp();
    virtual Object* SelectDown();
    virtual Object* SelectLeft();
    virtual Object* SelectRight();
    virtual void PushFocus();
    // The object pushed last, focused again (selected when it is selectable); null when the stack
    // is empty or the object has left or waits for deletion.
    virtual Object* PopFocus();

    Object* GetFocusObject() const { return focus_object_; }
    Object* GetSelectObject() const { return select_object_; }
    // Stores the selection and gives the selected object the focus.
    void SetSelectObject(Object* object);
    const List<Object*>& GetDeleteQueue() const { return delete_queue_; }
    const List<Object*>& GetFocusStack() const { return focus_stack_; }
    const ClipRect& GetChildrenClipRect() const { return children_clip_; }
    bool IsLayoutDirty() const { return layout_dirty_; }

protected:
    // What DrawObject draws, at the container's place and clipped as it does: its own drawing
    // (Draw and DrawTop) where own is set, the children where children is set.
    void DrawPlaced(bool own, bool children);
    // The child, drawn at its place from the current model-view matrix (the container's
    // children's origin), would touch nothing inside the scissor bound (GUIObject::GetDrawReach).
    static bool IsDrawnOutsideBound(const VisualObject& child);
    // True when object belongs to class list index.
    virtual bool IsObjectOfClass(const Object* object, int index) const;
    bool IsClassMember(Object* object, int32_t index) override { return IsObjectOfClass(object, index); }

private:
    class ListVisit;
    enum Route { kFocusThenInputs, kTopMostFirst, kDrawnTopMostFirst };

    void AppendTo(int list, Object* object);
    void RemoveFrom(int list, Object* object);
    // Takes the object out of the visits under way (of one list, or of all with -1).
    void Forget(const Object* object, int list);
    void ForgetAll();
    // Clears every child's owner and the focus bookkeeping, before Clear and UnlinkAll.
    void Release();
    bool IsTopMostObject(const Object* object) const;
    std::vector<Object*> InputOrder(Route route) const;
    // Offers an event to the objects of the route until one takes it.
    template <class Call>
    bool Offer(Route route, Call call);
    bool RouteButtonDown(int x, int y, uint32_t state, bool (EventObject::*press)(int, int, uint32_t));
    bool RouteButtonUp(int x, int y, uint32_t state, bool (EventObject::*release)(int, int, uint32_t));
    int SelectionPlace() const;
    Object* SelectTowards(int angle);
    void PlaceCentred(GUIObject* object, float x, bool horizontal) const;

    Object* focus_object_ = nullptr;
    Object* select_object_ = nullptr;
    List<Object*> delete_queue_;
    List<Object*> focus_stack_;
    bool layout_dirty_ = true;
    ClipRect children_clip_;
    ListVisit* visits_ = nullptr;
};

// One visit of a class list: the objects in the order given at its start (the list from its last
// entry to its first by default). While it runs the container strikes out every object that leaves
// that list or the container, so Next never gives an object that has gone.
class ObjectControl::ListVisit {
public:
    ListVisit(ObjectControl& owner, int list);
    ListVisit(ObjectControl& owner, int list, std::vector<Object*> order);
    ~ListVisit();
    ListVisit(const ListVisit&) = delete;
    ListVisit& operator=(const ListVisit&) = delete;

    // The next object still there; null at the end.
    Object* Next();

private:
    friend class ObjectControl;

    ObjectControl& owner_;
    int list_;
    std::vector<Object*> order_;
    std::size_t next_ = 0;
    ListVisit* outer_;
};

}  // namespace qel

/*
 * Keeps a screen's children in class lists that each child's reports keep current, through two
 * call tables that forward those reports to the container's members. The order of every traversal
 * comes from ListVisit. A visit copies a list when it starts and registers itself in a chain
 * rooted at visits_, and every removal strikes the object out of the visits under way. On top of
 * the lists sit the focus object, the selected object, a focus stack and a delete queue, which
 * Update empties before refreshing the layout and updating the update list.
 */
#include "engine/app/ObjectControl.h"

#include "engine/app/RadioObject.h"
#include "engine/app/base/VisualOwnerCalls.h"
#include "engine/core/LogFrontEnds.h"

namespace qel {

namespace {

// The calls a child makes on its owner, each routed to the container's member for that job: its
// class flags, unlinking, an enabled change and deferred deletion.
const ObjectOwnerCalls kOwnerCalls = {
    [](const ObjectControl* owner) { return owner->GetClassFlags(); },
    [](ObjectControl* owner, Object* object) { return owner->Unlink(object); },
    [](ObjectControl* owner, Object* object, bool enabled) { owner->OnObjectEnabled(object, enabled); },
    [](ObjectControl* owner, Object* object) { owner->DeleteLater(object); },
};

// The visual child's calls: its update wish, its visibility and a move to the front or the back of
// the drawing order.
const VisualOwnerCalls kVisualOwnerCalls = {
    [](ObjectControl* owner, Object* object, bool on) { owner->OnObjectUpdate(object, on); },
    [](ObjectControl* owner, Object* object, bool visible) { owner->OnObjectVisible(object, visible); },
    [](ObjectControl* owner, Object* object) { owner->MoveToTop(object); },
    [](ObjectControl* owner, Object* object) { owner->MoveToBottom(object); },
};

// Objects are typed by dynamic_cast: an object that reports its own destruction is by then a
// plain Object, so nothing here reaches into the parts already destroyed.
EventObject* AsEvent(Object* object) { return dynamic_cast<EventObject*>(object); }

}  // namespace

// Pushes this visit onto the owner's chain; outer_ keeps the previous innermost visit, which the
// destructor restores and which Forget walks through.
ObjectControl::ListVisit::ListVisit(ObjectControl& owner, int list, std::vector<Object*> order)
    : owner_(owner), list_(list), order_(std::move(order)), outer_(owner.visits_) {
    owner.visits_ = this;
}

// The copy is taken from the last entry to the first: a list holding A, B, C is visited C, B, A.
// Delegating first registers the visit before the list is read.
ObjectControl::ListVisit::ListVisit(ObjectControl& owner, int list) : ListVisit(owner, list, {}) {
    const List<Object*>& members = *owner.GetClassList(list);
    order_.reserve(static_cast<std::size_t>(members.GetCount()));
    for (int32_t i = members.GetCount() - 1; i >= 0; --i) order_.push_back(*members.GetItem(i));
}

// Visits end in the reverse order of their start: each lives on the stack of one call.
ObjectControl::ListVisit::~ListVisit() { owner_.visits_ = outer_; }

// Entries struck out by Forget are null and skipped; next_ passes each entry once, so nothing is
// given twice.
Object* ObjectControl::ListVisit::Next() {
    while (next_ < order_.size()) {
        Object* object = order_[next_++];
        if (object != nullptr) return object;
    }
    return nullptr;
}

// Marking itself a container puts it in an enclosing container's kContainerList, which FindObject
// searches.
ObjectControl::ObjectControl() : ClasList<Object>(kClassListCount, true) {
    SetObjectOwnerCalls(&kOwnerCalls);
    SetVisualOwnerCalls(&kVisualOwnerCalls);
    AddClassFlags(kClassContainer);
    name = u"ObjectControl";
}

ObjectControl::~ObjectControl() { Clear(); }

// The dynamic_cast checks keep out an object whose flags claim a class it lacks. A radio object
// with group -1 stays out of kRadioList.
bool ObjectControl::IsObjectOfClass(const Object* object, int index) const {
    unsigned flags = object->GetClassFlags();
    switch (index) {
        case kNamedList: return !object->name.IsEmpty();
        case kContainerList: return (flags & kClassContainer) != 0;
        case kUpdateList: return (flags & kClassUpdated) != 0 && object->IsEnabled();
        case kDrawList: {
            const auto* visual = dynamic_cast<const VisualObject*>(object);
            return (flags & kClassDrawn) != 0 && visual != nullptr && visual->IsVisible();
        }
        case kInputList: return (flags & kClassInput) != 0 && object->IsEnabled();
        case kUntoldList: return (flags & kClassUntold) != 0;
        case kGUIList: return (flags & kClassGUI) != 0;
        case kAlignedList: {
            const auto* gui = dynamic_cast<const GUIObject*>(object);
            return (flags & kClassGUI) != 0 && gui != nullptr && gui->IsAligned();
        }
        case kRadioList: {
            const auto* radio = dynamic_cast<const gui::RadioObject*>(object);
            return (flags & kClassRadio) != 0 && radio != nullptr && radio->GetGroup() != -1;
        }
        case kSelectableList: return (flags & kClassSelectable) != 0;
        default: return false;
    }
}

// Linear search of the children; Find takes a non-const pointer, hence the const_cast.
bool ObjectControl::IsMember(const Object* object) const {
    return object != nullptr && GetObjects().Find(const_cast<Object*>(object)) >= 0;
}

// Lists never hold an object twice, so that no report makes it updated or drawn twice a frame;
// only children join, and the focus object stays out of the input list.
void ObjectControl::AppendTo(int list, Object* object) {
    List<Object*>& members = *GetClassList(list);
    if (members.Find(object) >= 0 || !IsMember(object)) return;
    if (list == kInputList && object == focus_object_) return;
    members.Append(object);
}

// The object is also struck out of the running visits of this list, so a handler that hides or
// disables it mid-visit is not called on it.
void ObjectControl::RemoveFrom(int list, Object* object) {
    GetClassList(list)->DeleteValue(object);
    Forget(object, list);
}

// Only entries from next_ on are cleared, since earlier ones have already been handed out; list -1
// matches every visit.
void ObjectControl::Forget(const Object* object, int list) {
    for (ListVisit* visit = visits_; visit != nullptr; visit = visit->outer_) {
        if (list != -1 && visit->list_ != list) continue;
        for (std::size_t i = visit->next_; i < visit->order_.size(); ++i) {
            if (visit->order_[i] == object) visit->order_[i] = nullptr;
        }
    }
}

// Ends every running visit at once by moving its cursor to the end, since all children are let go.
void ObjectControl::ForgetAll() {
    for (ListVisit* visit = visits_; visit != nullptr; visit = visit->outer_) visit->next_ = visit->order_.size();
}

void ObjectControl::Add(Object* object) {
    if (object == nullptr || IsMember(object)) return;
    // An object has one owner: one that moves here leaves its old container first, so that no
    // list there keeps it.
    if (object->GetOwner() != nullptr) object->GetOwner()->Unlink(object);
    // ClasList places the object in every list whose IsClassMember test it passes; the owner is
    // set only after that.
    ClasList<Object>::Add(object);
    object->Owner = this;
    if (auto* visual = dynamic_cast<VisualObject*>(object)) {
        if (visual->IsTopMost()) MoveToTop(visual);
        if (visual->IsBottomMost()) MoveToBottom(visual);
    }
    ResetLayout();
    // An object added while already focused becomes the focus object here.
    if (EventObject* event = AsEvent(object); event != nullptr && event->IsFocused()) OnObjectFocus(object, true);
}

// Focus is given up while the object is still a child. Aligned membership is read before the base
// unlink takes the object off every list; after that the Find would fail. The layout is redone
// only when an aligned child leaves.
bool ObjectControl::Unlink(Object* object) {
    if (!IsMember(object)) return false;
    if (object == focus_object_) OnObjectFocus(object, false);
    if (object == select_object_) select_object_ = nullptr;
    bool aligned = GetClassList(kAlignedList)->Find(object) >= 0;
    object->Owner = nullptr;
    ClasList<Object>::Unlink(object);
    Forget(object, -1);
    // An object that left is no longer this container's to delete or to give the focus back to.
    delete_queue_.DeleteValue(object);
    // Every copy is removed, since PushFocus may push the same object more than once.
    while (focus_stack_.DeleteValue(object)) {
    }
    if (aligned) ResetLayout();
    return true;
}

// Unlinking first means the object is already off every list and visit when its destructor runs.
bool ObjectControl::Delete(Object* object) {
    if (object == nullptr || !Unlink(object)) return false;
    delete object;
    return true;
}

// Children no longer name this container as owner once this returns.
void ObjectControl::Release() {
    focus_object_ = nullptr;
    select_object_ = nullptr;
    focus_stack_.Clear();
    delete_queue_.Clear();
    ForgetAll();
    const ObjectList<Object>& children = GetObjects();
    for (int32_t i = 0; i < children.GetCount(); ++i) children.GetObject(i)->Owner = nullptr;
}

void ObjectControl::Clear() {
    Release();
    ClasList<Object>::Clear();
}

void ObjectControl::UnlinkAll() {
    Release();
    ClasList<Object>::UnlinkAll();
}

// Own named children come first, so a child named "x" here wins over an "x" inside a nested
// container. Nested containers are searched from the last to the first, depth first.
Object* ObjectControl::FindObject(const String& name) const {
    const List<Object*>& named = *GetClassList(kNamedList);
    for (int32_t i = named.GetCount() - 1; i >= 0; --i) {
        if ((*named.GetItem(i))->name == name) return *named.GetItem(i);
    }
    const List<Object*>& containers = *GetClassList(kContainerList);
    for (int32_t i = containers.GetCount() - 1; i >= 0; --i) {
        const auto* inner = dynamic_cast<const ObjectControl*>(*containers.GetItem(i));
        if (Object* found = inner != nullptr ? inner->FindObject(name) : nullptr) return found;
    }
    return nullptr;
}

void ObjectControl::DeleteLater(Object* object) {
    // Only children: the queue deletes what it holds.
    if (IsMember(object) && delete_queue_.Find(object) < 0) delete_queue_.Append(object);
}

// Enabling rejoins only the lists that require enabled. Disabling first makes the focus object
// give up its focus, then removes the object from those lists.
void ObjectControl::OnObjectEnabled(Object* object, bool enabled) {
    unsigned flags = object->GetClassFlags();
    if (enabled) {
        if ((flags & kClassUpdated) != 0) AppendTo(kUpdateList, object);
        if ((flags & kClassInput) != 0) AppendTo(kInputList, object);
        if ((flags & kClassSelectable) != 0) AppendTo(kSelectableList, object);
        return;
    }
    if (EventObject* event = object == focus_object_ ? AsEvent(object) : nullptr) event->Focus = false;
    RemoveFrom(kUpdateList, object);
    RemoveFrom(kInputList, object);
    RemoveFrom(kSelectableList, object);
}

void ObjectControl::OnObjectUpdate(Object* object, bool on) {
    if (!IsMember(object)) {
        LogError(u"一个被要求设置刷新属性的对象并不在这个对象控制器里");
        return;
    }
    if (on) AppendTo(kUpdateList, object);
    else RemoveFrom(kUpdateList, object);
}

// AppendTo appends, and index 0 is the front, so a shown object lands at the back of the drawing
// order.
void ObjectControl::OnObjectVisible(Object* object, bool visible) {
    unsigned flags = object->GetClassFlags();
    if (visible) {
        if ((flags & kClassDrawn) != 0) AppendTo(kDrawList, object);
        if ((flags & kClassInput) != 0) AppendTo(kInputList, object);
        if ((flags & kClassSelectable) != 0) AppendTo(kSelectableList, object);
        return;
    }
    if (EventObject* event = object == focus_object_ ? AsEvent(object) : nullptr) event->Focus = false;
    RemoveFrom(kInputList, object);
    RemoveFrom(kDrawList, object);
    RemoveFrom(kSelectableList, object);
}

void ObjectControl::OnObjectEvent(Object* object, bool on) {
    if (!on) RemoveFrom(kInputList, object);
    else if ((object->GetClassFlags() & kClassInput) != 0) AppendTo(kInputList, object);
}

// The lost object goes back into the input list. Its focused_ flag is set directly, not through
// Focus, so no further report is made.
void ObjectControl::OnObjectFocus(Object* object, bool focused) {
    if (object == nullptr || !focused) {
        // Any loss report clears the current focus object, whichever object it names.
        Object* lost = focus_object_;
        if (lost == nullptr) return;
        focus_object_ = nullptr;
        AppendTo(kInputList, lost);
        if (EventObject* event = AsEvent(lost)) event->focused_ = false;
        return;
    }
    if (object == focus_object_ || !IsMember(object)) return;
    // If clearing Focus does not report the loss back, the next line ends the old focus itself.
    if (EventObject* old = AsEvent(focus_object_)) old->Focus = false;  // returns to the input list
    if (focus_object_ != nullptr) OnObjectFocus(nullptr, false);
    if (!IsMember(object)) return;  // the old object's focus closure may have taken it away
    MoveToTop(object);
    RemoveFrom(kInputList, object);
    focus_object_ = object;
    const List<Object*>& inputs = *GetClassList(kInputList);
    // Only the focus object keeps its focused flag; the other input children lose theirs.
    for (int32_t i = 0; i < inputs.GetCount(); ++i) {
        if (EventObject* event = AsEvent(*inputs.GetItem(i))) event->focused_ = false;
    }
    // The container marks itself focused as well, so the focus holds along the chain of
    // containers.
    Focus = true;
}

// LifeWatch tells whether the base SetFocus deleted this container; when it did, no member may be
// touched. On a loss, the focus object loses its focus too.
void ObjectControl::SetFocus(bool focused) {
    LifeWatch watch(*this);
    EventObject::SetFocus(focused);
    if (!watch.Alive() || focused) return;
    if (EventObject* event = AsEvent(focus_object_)) event->Focus = false;
}

// Called before the store, so IsAligned still gives the old state. From unaligned to aligned the
// object joins kAlignedList. Between two aligned modes it only resets the layout.
void ObjectControl::OnObjectAlign(GUIObject* object, VAlign align) {
    bool was_aligned = object->IsAligned();
    bool aligned = IsAlignedMode(align);
    if (!was_aligned && !aligned) return;
    if (aligned && !was_aligned) AppendTo(kAlignedList, object);
    if (was_aligned && !aligned) RemoveFrom(kAlignedList, object);
    ResetLayout();
}

void ObjectControl::OnObjectChecked(gui::RadioObject* object) {
    int group = object->GetGroup();  // read first: a change closure may delete the object
    // Radio objects that a SetChecked(false) closure deletes or unlinks are skipped by the visit.
    ListVisit visit(*this, kRadioList);
    while (Object* member = visit.Next()) {
        auto* radio = dynamic_cast<gui::RadioObject*>(member);
        if (radio != nullptr && member != object && radio->GetGroup() == group) radio->SetChecked(false);
    }
}

void ObjectControl::SetSelectObject(Object* object) {
    select_object_ = object;
    if (EventObject* event = AsEvent(object)) event->Focus = true;
}

// Without a focus object nothing is pushed.
void ObjectControl::PushFocus() {
    if (focus_object_ != nullptr) focus_stack_.Push(focus_object_);
}

// The top entry is discarded even when it is stale, so a departed object never blocks the stack.
Object* ObjectControl::PopFocus() {
    int32_t count = focus_stack_.GetCount();
    if (count == 0) return nullptr;
    Object* object = *focus_stack_.GetItem(count - 1);
    focus_stack_.Delete(count - 1);
    if (!IsMember(object) || delete_queue_.Find(object) >= 0) return nullptr;
    if ((object->GetClassFlags() & kClassSelectable) != 0) SetSelectObject(object);
    else if (EventObject* event = AsEvent(object)) event->Focus = true;
    return object;
}

// Queued deletions go before RefreshLayout, so the layout is redone without them and the updates
// see the current layout. Children that are not EnumObject are passed over.
void ObjectControl::Update() {
    if (delete_queue_.GetCount() > 0) {
        // The last queued goes first; each one's destructor takes it out of the container.
        while (int32_t count = delete_queue_.GetCount()) {
            Object* object = *delete_queue_.GetItem(count - 1);
            delete_queue_.Delete(count - 1);
            delete object;
        }
        ResetLayout();
    }
    RefreshLayout();
    ListVisit visit(*this, kUpdateList);
    while (Object* object = visit.Next()) {
        if (auto* updated = dynamic_cast<EnumObject*>(object)) updated->Update();
    }
}

}  // namespace qel

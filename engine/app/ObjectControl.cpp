#include "engine/app/ObjectControl.h"

#include <algorithm>

#include "engine/core/LogFrontEnds.h"

namespace qel {

namespace {

const ObjectOwnerCalls kOwnerCalls = {
    [](const ObjectControl* owner) { return owner->GetClassFlags(); },
    [](ObjectControl* owner, Object* object) { return owner->Unlink(object); },
    [](ObjectControl* owner, Object* object, bool enabled) { owner->OnObjectEnabled(object, enabled); },
    [](ObjectControl* owner, Object* object) { owner->DeleteLater(object); },
};

bool IsVisibleObject(const Object* object) {
    const auto* visual = dynamic_cast<const VisualObject*>(object);
    return visual != nullptr && visual->IsVisible();
}

}  // namespace

ObjectControl::ObjectControl() {
    SetObjectOwnerCalls(&kOwnerCalls);
    AddClassFlags(kClassContainer);
    name = u"ObjectControl";
}

ObjectControl::~ObjectControl() { Clear(); }

bool ObjectControl::Contains(const std::vector<Object*>& list, const Object* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}

void ObjectControl::Remove(std::vector<Object*>& list, const Object* object) {
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
}

// Lists never hold an object twice, so that no report makes it updated or drawn twice a frame.
void ObjectControl::AppendTo(ClassList index, Object* object) {
    if (!Contains(lists_[index], object)) lists_[index].push_back(object);
}

bool ObjectControl::IsObjectOfClass(const Object* object, int index) const {
    unsigned flags = object->GetClassFlags();
    switch (index) {
        case kNamedList: return !object->name.IsEmpty();
        case kContainerList: return (flags & kClassContainer) != 0;
        case kUpdateList: return (flags & kClassUpdated) != 0 && object->IsEnabled();
        case kDrawList: return (flags & kClassDrawn) != 0 && IsVisibleObject(object);
        case kInputList: return (flags & kClassInput) != 0 && object->IsEnabled();
        case kUntoldList: return (flags & kClassUntold) != 0;
        case kGUIList: return (flags & kClassGUI) != 0;
        case kSelectableList: return (flags & kClassSelectable) != 0;
        default: return false;  // aligned and radio objects join with the GUI objects
    }
}

bool ObjectControl::IsMember(const Object* object) const { return object != nullptr && Contains(objects_, object); }

void ObjectControl::Add(Object* object) {
    if (object == nullptr || IsMember(object)) return;
    for (int index = kClassListCount - 1; index >= 0; --index) {
        if (IsObjectOfClass(object, index)) lists_[index].push_back(object);
    }
    objects_.push_back(object);
    object->Owner = this;
    if (auto* visual = dynamic_cast<VisualObject*>(object)) {
        if (visual->IsTopMost()) MoveToTop(visual);
        if (visual->IsBottomMost()) MoveToBottom(visual);
    }
}

bool ObjectControl::Unlink(Object* object) {
    if (!IsMember(object)) return false;
    if (focus_object_ == object) focus_object_ = nullptr;
    if (select_object_ == object) select_object_ = nullptr;
    object->Owner = nullptr;
    for (auto& list : lists_) Remove(list, object);
    Remove(objects_, object);
    // An object that left is no longer this container's to delete or to give the focus back to.
    Remove(delete_queue_, object);
    Remove(focus_stack_, object);
    return true;
}

bool ObjectControl::Delete(Object* object) {
    if (object == nullptr || !Unlink(object)) return false;
    delete object;
    return true;
}

void ObjectControl::UnlinkAll() {
    focus_object_ = nullptr;
    select_object_ = nullptr;
    focus_stack_.clear();
    delete_queue_.clear();
    for (Object* object : objects_) object->Owner = nullptr;
    for (auto& list : lists_) list.clear();
    objects_.clear();
}

void ObjectControl::Clear() {
    std::vector<Object*> children = objects_;
    UnlinkAll();
    for (auto it = children.rbegin(); it != children.rend(); ++it) delete *it;
}

void ObjectControl::DeleteLater(Object* object) {
    if (object != nullptr && !Contains(delete_queue_, object)) delete_queue_.push_back(object);
}

void ObjectControl::OnObjectEnabled(Object* object, bool enabled) {
    unsigned flags = object->GetClassFlags();
    if (enabled) {
        if ((flags & kClassUpdated) != 0) AppendTo(kUpdateList, object);
        if ((flags & kClassInput) != 0) AppendTo(kInputList, object);
        if ((flags & kClassSelectable) != 0) AppendTo(kSelectableList, object);
        return;
    }
    if (focus_object_ == object) focus_object_ = nullptr;
    Remove(lists_[kUpdateList], object);
    Remove(lists_[kInputList], object);
    Remove(lists_[kSelectableList], object);
}

void ObjectControl::OnObjectUpdate(Object* object, bool on) {
    if (!IsMember(object)) {
        LogError(u"一个被要求设置刷新属性的对象并不在这个对象控制器里");
        return;
    }
    if (on) AppendTo(kUpdateList, object);
    else Remove(lists_[kUpdateList], object);
}

void ObjectControl::OnObjectVisible(Object* object, bool visible) {
    unsigned flags = object->GetClassFlags();
    if (visible) {
        if ((flags & kClassDrawn) != 0) AppendTo(kDrawList, object);
        if ((flags & kClassInput) != 0) AppendTo(kInputList, object);
        if ((flags & kClassSelectable) != 0) AppendTo(kSelectableList, object);
        return;
    }
    if (focus_object_ == object) focus_object_ = nullptr;
    Remove(lists_[kInputList], object);
    Remove(lists_[kDrawList], object);
    Remove(lists_[kSelectableList], object);
}

void ObjectControl::Update() {
    // Each queued child is taken off the queue before it goes; its destructor unlinks the rest.
    while (!delete_queue_.empty()) {
        Object* object = delete_queue_.back();
        delete_queue_.pop_back();
        delete object;
    }
    auto& updates = lists_[kUpdateList];
    for (std::size_t i = updates.size(); i > 0; --i) {
        i = std::min(i, updates.size());  // objects may leave the list during their update
        if (i == 0) break;
        if (auto* object = dynamic_cast<EnumObject*>(updates[i - 1])) object->Update();
    }
}

void ObjectControl::MoveToTop(Object* object) {
    auto& draw = lists_[kDrawList];
    auto at = std::find(draw.begin(), draw.end(), object);
    if (at == draw.end() || at == draw.begin()) return;
    draw.erase(at);
    auto* visual = dynamic_cast<VisualObject*>(object);
    std::size_t target = 0;
    if (visual == nullptr || !visual->IsTopMost()) {
        // Just behind the top-most group (the last place when all are top-most).
        while (target < draw.size()) {
            auto* other = dynamic_cast<VisualObject*>(draw[target]);
            if (other == nullptr || !other->IsTopMost()) break;
            ++target;
        }
    }
    draw.insert(draw.begin() + static_cast<std::ptrdiff_t>(target), object);
}

void ObjectControl::MoveToBottom(Object* object) {
    auto& draw = lists_[kDrawList];
    auto at = std::find(draw.begin(), draw.end(), object);
    if (at == draw.end() || at + 1 == draw.end()) return;
    draw.erase(at);
    draw.push_back(object);
}

void ObjectControl::PushFocus() {
    if (focus_object_ != nullptr) focus_stack_.push_back(focus_object_);
}

}  // namespace qel

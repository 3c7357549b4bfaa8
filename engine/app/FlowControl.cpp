#include "engine/app/FlowControl.h"

#include <algorithm>

namespace qel {

FlowControl::FlowControl() {
    AddClassFlags(kClassContainer);
    ActiveObject.Bind<&FlowControl::GetActiveObject>(this);
    StackCount.Bind<&FlowControl::GetStackCount>(this);
}

FlowControl::~FlowControl() { Clear(); }

FlowObject* FlowControl::GetStackedObject(int index) const {
    return index >= 0 && index < stack_.GetCount() ? *stack_.GetItem(index) : nullptr;
}

void FlowControl::SetActiveObject(FlowObject* object) {
    active_ = object;
    ++changes_;
    if (OnChange) OnChange(object);
}

void FlowControl::DeleteActive() {
    FlowObject* ending = active_;
    active_ = nullptr;
    delete ending;
}

void FlowControl::SetStartObject(FlowObject* object) {
    Clear();
    SetActiveObject(object);
}

void FlowControl::Clear() {
    if (active_ != nullptr) {
        DeleteActive();
        SetActiveObject(nullptr);
    }
    FlowObject* caller = nullptr;
    while (stack_.Pop(caller)) delete caller;
}

void FlowControl::SetSuccessor(FlowObject* object, int state) {
    if (active_ == nullptr) return;
    // The successor belongs to the active object until it is handed over: one named over it
    // would otherwise be lost.
    if (active_->next_object != object) delete active_->next_object;
    active_->next_object = object;
    active_->flow_state = state;
}

void FlowControl::ReplaceObject(FlowObject* object) { SetSuccessor(object, fosReplace); }
void FlowControl::CallOverlayObject(FlowObject* object) { SetSuccessor(object, fosCallOverlay); }
void FlowControl::CallObject(FlowObject* object) { SetSuccessor(object, fosCall); }
void FlowControl::ClearAndReplaceObject(FlowObject* object) { SetSuccessor(object, fosClearReplace); }

void FlowControl::ReturnObject() {
    if (active_ != nullptr) active_->flow_state = fosReturn;
}

bool FlowControl::ReturnToCaller() {
    FlowObject* caller = nullptr;
    if (!stack_.Pop(caller)) return false;
    // The caller hears of the ending object while it still lives.
    caller->ObjectReturn(active_);
    caller->next_object = nullptr;
    DeleteActive();
    caller->Visible = true;
    caller->Enabled = true;
    caller->flow_state = fosRun;
    SetActiveObject(caller);
    return true;
}

void FlowControl::UpdateState() {
    if (active_ == nullptr) {
        flow_state = fosExit;
        return;
    }
    if (!active_->IsEnabled()) return;
    FlowObject* caller = active_;
    switch (active_->flow_state) {
        case fosCall:
            caller->Enabled = false;
            caller->Visible = false;
            [[fallthrough]];
        case fosCallOverlay:
            // The caller keeps its state while it waits.
            stack_.Push(caller);
            SetActiveObject(caller->GetNextObject());
            break;
        case fosReturn:
            if (!ReturnToCaller()) {
                DeleteActive();
                SetActiveObject(nullptr);
            }
            break;
        case fosReplace:
            if (FlowObject* next = caller->GetNextObject()) {
                DeleteActive();
                SetActiveObject(next);  // callers of the ending object stay stacked beneath
            } else {
                // The run ends; a stacked caller still gets control back and hears of the end.
                if (!ReturnToCaller()) {
                    DeleteActive();
                    SetActiveObject(nullptr);
                }
                flow_state = fosExit;
            }
            break;
        case fosClearReplace: {
            FlowObject* next = caller->GetNextObject();
            Clear();
            if (next != nullptr) SetActiveObject(next);
            else flow_state = fosExit;
            break;
        }
        case fosExit:
            Clear();
            flow_state = fosExit;
            break;
        default:
            break;
    }
}

void FlowControl::Update() {
    if (active_ == nullptr) {
        flow_state = fosExit;
        return;
    }
    if (!active_->IsEnabled()) return;
    for (int i = 0; i < stack_.GetCount(); ++i) {
        FlowObject* caller = *stack_.GetItem(i);
        if (caller->IsEnabled()) caller->UpdateObject();
    }
    if (active_ != nullptr) active_->UpdateObject();
}

std::vector<FlowObject*> FlowControl::DrawnObjects() const {
    std::vector<FlowObject*> drawn;
    if (active_ == nullptr || !active_->IsVisible()) return drawn;
    drawn.push_back(active_);
    // Top down, until one hides everything under it.
    for (int i = stack_.GetCount() - 1; i >= 0 && !drawn.back()->CoversWindow(); --i) {
        FlowObject* caller = *stack_.GetItem(i);
        if (caller->IsVisible()) drawn.push_back(caller);
    }
    std::reverse(drawn.begin(), drawn.end());
    return drawn;
}

void FlowControl::Draw() {
    for (FlowObject* object : DrawnObjects()) object->DrawObject();
}

// ---- still frames -------------------------------------------------------------------------------

bool FlowControl::IsStill() {
    // A screen under one that covers the window is not drawn: what it does does not show.
    std::vector<FlowObject*> drawn = DrawnObjects();
    const bool same = drawn == drawn_ && changes_ == still_changes_;
    drawn_ = std::move(drawn);
    still_changes_ = changes_;
    drawn_same_ = same;
    // Every object drawn is asked, so that each sees one question a frame while it is drawn.
    bool still = same && !drawn_.empty();
    std::vector<bool> answers;
    for (FlowObject* object : drawn_) {
        const bool object_still = object->IsStill();
        answers.push_back(object_still);
        if (!object_still) still = false;
        if (object != active_ && object->HasMovingParts()) still = false;
    }
    last_still_ = same ? std::move(still_) : std::vector<bool>(answers.size(), false);
    still_ = std::move(answers);
    return still;
}

bool FlowControl::HasMovingParts() const { return active_ != nullptr && active_->HasMovingParts(); }

bool FlowControl::GetMovingArea(ClipRect* area) const {
    return active_ != nullptr && active_->GetMovingArea(area);
}

bool FlowControl::GetChangedAreas(std::vector<ClipRect>* areas) {
    if (!drawn_same_ || drawn_.empty() || drawn_.back() != active_ || changes_ != still_changes_) return false;
    if (drawn_.size() == 1) return active_->GetChangedAreas(areas);
    // Screens over others: each that was still at the last two questions changed nothing but
    // its moving parts (drawn apart only for the active one); each of the others tells its own
    // changed areas.
    for (size_t i = 0; i < drawn_.size(); ++i) {
        FlowObject* object = drawn_[i];
        if (still_[i] && last_still_[i]) {
            if (object == active_ || !object->HasMovingParts()) continue;
            ClipRect area;
            if (!object->GetMovingArea(&area)) return false;
            areas->push_back(area);
        } else if (!object->GetChangedAreas(areas)) {
            return false;
        }
    }
    return true;
}

void FlowControl::DrawAreas(const std::vector<ClipRect>& areas) {
    // The areas do not overlap: each object drawn in all of them, bottom to top, gives what the
    // whole stack drawn in each of them gives.
    for (FlowObject* object : DrawnObjects()) object->DrawAreas(areas);
}

void FlowControl::DrawMoving() {
    if (active_ != nullptr && active_->IsVisible()) active_->DrawMoving();
}

}  // namespace qel

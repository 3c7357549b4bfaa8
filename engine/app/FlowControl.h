#pragma once
// The active flow object and the stack of flow objects that called it. The flow control owns them
// all: it deletes a flow object when it returns, is replaced or is cleared. Screens switch only in
// the state step (UpdateState), which the main loop runs after every window message and once per
// frame; input handlers only set a flow object's state and successor. OnChange hears of every
// change of the active object, null included. Main thread only.
#include <vector>

#include "engine/app/FlowObject.h"
#include "engine/core/Stack.h"

namespace qel {

class FlowControl : public FlowObject {
public:
    FlowControl();
    // Clear.
    ~FlowControl() override;

    // The stacked flow objects that are enabled, bottom to top, then the active one; nothing while
    // the active object is disabled. Without an active object the own state becomes fosExit.
    void Update() override;
    // The stacked flow objects that are visible, bottom to top, then the active one; nothing while
    // the active object is hidden. Drawing starts from the topmost of them that covers the window
    // (CoversWindow): those under it are not drawn. The same holds for IsStill, GetChangedAreas
    // and DrawAreas.
    void Draw() override;

    // Clear, then object becomes the active object.
    virtual void SetStartObject(FlowObject* object);
    // Deletes the active object (telling OnChange of null) and every stacked caller, top first.
    virtual void Clear();
    // Each names the active object's successor and sets its state; nothing without one.
    virtual void ReplaceObject(FlowObject* object);
    virtual void CallOverlayObject(FlowObject* object);
    virtual void CallObject(FlowObject* object);
    virtual void ReturnObject();
    virtual void ClearAndReplaceObject(FlowObject* object);
    // The state step: carries out the active object's flow state.
    virtual void UpdateState();
    // Forgets the active object without deleting it (telling OnChange of null): its owner is then
    // whoever holds it.
    void ForgetActiveObject() { SetActiveObject(nullptr); }

    FlowObject* GetActiveObject() const { return active_; }
    int GetStackCount() const { return stack_.GetCount(); }
    // The stacked flow object at index, 0 the bottom; null outside the stack.
    FlowObject* GetStackedObject(int index) const;

    // Still when there is a visible active object, every flow object drawn is still, only the
    // active one (drawn last) has moving parts, and the objects drawn and their order are those
    // of the last call, with no change of the active object between. Called once a frame, before the drawing.
    bool IsStill() override;
    bool HasMovingParts() const override;
    // The active object's moving parts.
    void DrawMoving() override;
    bool GetMovingArea(ClipRect* area) const override;
    // With no change of the flow objects drawn since the IsStill before the last one and no
    // change of the active object: the active object's, when it is the only one drawn; with
    // callers drawn under it, those of every flow object drawn that was not still at the last
    // two IsStill, and the moving area of every caller with moving parts (drawn with the rest
    // under the objects over it); false when one of them cannot tell.
    bool GetChangedAreas(std::vector<ClipRect>* areas) override;
    // Each flow object drawn, bottom to top, drawn in the areas.
    void DrawAreas(const std::vector<ClipRect>& areas) override;

    Property<FlowObject* const> ActiveObject;
    Property<const int> StackCount;
    MethodBinding<void(FlowObject* object)> OnChange;

private:
    void SetActiveObject(FlowObject* object);
    // Gives the active object a new successor and state; a successor it held before is deleted.
    void SetSuccessor(FlowObject* object, int state);
    // The caller on top of the stack takes over from the ending active object; false when no
    // caller is stacked.
    bool ReturnToCaller();
    // Deletes the active object and forgets it without telling OnChange yet.
    void DeleteActive();
    // The flow objects drawn, bottom to top: the visible ones from the topmost that covers the
    // window, the active one last; none while the active object is hidden.
    std::vector<FlowObject*> DrawnObjects() const;

    FlowObject* active_ = nullptr;
    Stack<FlowObject*> stack_;
    std::vector<FlowObject*> drawn_;  // the flow objects drawn, as the last IsStill found them
    long changes_ = 0;                // changes of the active object so far
    long still_changes_ = -1;         // changes_ at the last IsStill
    bool drawn_same_ = false;         // the last IsStill found the objects drawn of the call before
    // Each of drawn_'s answers at the last IsStill, and at the one before (false where drawn_
    // changed).
    std::vector<bool> still_;
    std::vector<bool> last_still_;
};

}  // namespace qel

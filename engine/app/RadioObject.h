#pragma once
// A GUI object of a radio group: checking it unchecks the other members of its group in the same
// container. Group -1 belongs to no group.
#include "engine/app/GUIObject.h"

namespace qel::gui {

class RadioObject : public GUIObject {
public:
    explicit RadioObject(int group);

    // Checking tells the owner, which unchecks the rest of the group; unchecking tells nobody but
    // OnChange, which hears of every change.
    virtual void SetChecked(bool checked);

    int GetGroup() const { return group_; }
    bool IsChecked() const { return checked_; }

    Property<const int> Group;
    Property<bool> Checked;
    MethodBinding<void(RadioObject* sender, bool checked)> OnChange;

private:
    int group_;
    bool checked_ = false;
};

}  // namespace qel::gui

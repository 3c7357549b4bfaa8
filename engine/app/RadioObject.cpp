/*
 * Binds a radio object's properties and changes its checked state, telling its owner of grouped
 * checks.
 */
#include "engine/app/RadioObject.h"

#include "engine/app/ObjectControl.h"

namespace qel::gui {

RadioObject::RadioObject(int group) : group_(group) {
    AddClassFlags(kClassRadio);
    Group.Bind<&RadioObject::GetGroup>(this);
    Checked.Bind<&RadioObject::IsChecked, &RadioObject::SetChecked>(this);
}

void RadioObject::SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    LifeWatch watch(*this);
    if (checked && group_ != -1 && GetOwner() != nullptr) GetOwner()->OnObjectChecked(this);
    // The owner's handler may destroy this object; OnChange then is not called.
    if (watch.Alive() && OnChange) OnChange(this, checked);
}

}  // namespace qel::gui

#pragma once
// qel::gui::CheckBox: the skin's box with a caption beside it, toggled by a press over it (keys
// and pad buttons do not toggle it). Selectable, as buttons are. Without a skin the box counts
// as 0 x 0 and is not drawn. Main thread only.
#include "engine/app/DrawBinding.h"
#include "engine/app/GUIObject.h"
#include "engine/core/Property.h"
#include "engine/core/String.h"
#include "engine/gui/ThemeColor.h"

namespace qel::gui {

class CheckBox : public GUIObject {
public:
    // Sized by the box and the caption; made checked without calling OnChange.
    CheckBox(float left, float top, const char16_t* caption, bool checked);
    ~CheckBox() override;

    void Draw() override;
    // What it draws follows its state and the input alone: it rests.
    bool IsResting(std::vector<ClipRect>*) const override { return OnDraw.IsResting(); }
    // A press over the box toggles it (OnChange hears of it) and is taken.
    bool Proc_MouseLeftDown(int x, int y, uint32_t state) override;

    // The caption's change closure: the object name and the width follow the caption.
    void UpdateSize();
    // The default OnDraw: the box, the mark when checked, the caption beside the box.
    void DrawBox(GUIObject* sender);

    bool IsChecked() const { return checked_; }
    // Stores the value and tells OnChange.
    void SetChecked(bool checked);

    Property<bool> Checked;
    PropertyString Caption;
    ThemeColor theme;
    DrawBinding<void(GUIObject* sender)> OnDraw;
    MethodBinding<void(CheckBox* sender, bool checked)> OnChange;

private:
    bool checked_ = false;
    String caption_;
};

}  // namespace qel::gui

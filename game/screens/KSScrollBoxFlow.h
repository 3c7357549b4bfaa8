#pragma once
// The kit's screen for lists: a KSFormFlow whose back form fills the canvas under the title and
// cannot be dragged, holding a scroll box for the screen's rows. The box is docked to the top of
// the form, so the form's layout gives it the form's full width from (0, 0). Main thread only.
#include "game/screens/KSFlowObject.h"

namespace qel::gui {
class ScrollBox;
}

namespace avg {

class KSScrollBoxFlow : public KSFormFlow {
public:
    explicit KSScrollBoxFlow(const char16_t* title);
    ~KSScrollBoxFlow() override;

    // Owned by the back form.
    qel::gui::ScrollBox* scroll_box = nullptr;
};

}  // namespace avg

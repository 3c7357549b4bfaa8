#include "game/screens/KSScrollBoxFlow.h"

#include "engine/gui/ScrollBox.h"
#include "game/screens/KSForm.h"

namespace avg {

KSScrollBoxFlow::KSScrollBoxFlow(const char16_t* title) : KSFormFlow(title, -1, -1) {
    back_form->Movable = false;
    scroll_box = new qel::gui::ScrollBox(8, 8, back_form->GetWidth() - 16, back_form->GetHeight() - 16);
    scroll_box->SetStyle(0);
    // Not docked to the form's top: docked, the box would lie at (0, 0) at the form's full width,
    // and its first row and its bar under the frame, which reaches 8 pixels into the form.
    back_form->Add(scroll_box);
}

KSScrollBoxFlow::~KSScrollBoxFlow() = default;

}  // namespace avg

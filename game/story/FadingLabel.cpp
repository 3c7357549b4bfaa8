#include "game/story/FadingLabel.h"

#include "engine/app/StillFrames.h"

namespace avg {

FadingLabel::FadingLabel(float x, float y, const char16_t* text)
    : qel::FadeObject<qel::gui::Label>(8.0, x, y, text) {
    SetFadeRange(2.0, 0.0);
}

void FadingLabel::Draw() {
    if (moving && qel::IsDrawingStillLayer()) return;
    qel::FadeObject<qel::gui::Label>::Draw();
}

}  // namespace avg

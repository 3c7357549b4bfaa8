/*
 * Runs the label's fade on the story's clock and keeps it out of still-layer drawings while it
 * moves.
 */
#include "game/story/FadingLabel.h"

#include "engine/app/StillFrames.h"
#include "game/story/StoryClock.h"

namespace avg {

FadingLabel::FadingLabel(float x, float y, const char16_t* text, double from_alpha)
    : qel::FadeObject<qel::gui::Label>(4.0 * from_alpha, x, y, text) {
    SetFadeRange(from_alpha, 0.0);
}

double FadingLabel::ReadClock() const { return GetStoryTime(); }

void FadingLabel::Draw() {
    if (moving && qel::IsDrawingStillLayer()) return;
    qel::FadeObject<qel::gui::Label>::Draw();
}

}  // namespace avg

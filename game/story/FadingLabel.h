#pragma once
// FadingLabel: the story's chapter title or date, a label that shows fully for the first half of
// its time (its alpha, running from 2 to 0, draws as 1 while above it) and fades out over the
// second. While it fades the story draws it as a moving part, over the still layers and apart from
// them: the unit marks it moving once a frame (GameUnit::IsStill), and a drawing of the still
// layers (qel::IsDrawingStillLayer) leaves it out then. It fades on the story's clock
// (StoryClock.h): under a screen called over the story it stands. Main thread only.
#include "engine/gui/FadeObject.h"
#include "engine/gui/Label.h"

namespace avg {

class FadingLabel : public qel::FadeObject<qel::gui::Label> {
public:
    // The label over 8 seconds at (x, y), its alpha from 2 to 0 from its first drawing.
    // from_alpha below 2: a label that had faded that far, going on at the same pace (8 seconds
    // from 2 to 0) from its first drawing.
    FadingLabel(float x, float y, const char16_t* text, double from_alpha = 2.0);

    void Draw() override;
    // Its drawing steps the fade and ends it: it is drawn wherever its container draws.
    bool GetDrawReach(qel::ClipRect* /*reach*/) const override { return false; }
    // Drawn once, and at now its alpha is below 1: each frame looks different.
    bool IsFadingAt(double now) const { return !IsWaiting() && GetAlphaAt(now) < 1.0; }

    bool moving = false;

protected:
    double ReadClock() const override;
};

}  // namespace avg

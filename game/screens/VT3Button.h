#pragma once
// A text button in a tile font of its own whose focus shows a highlight bar behind the caption and
// a bobbing cursor square on each side; the in-game menu, the confirmation forms and the story's
// choices use it. Mouse enter plays its hover sound and takes the focus. Main thread only.
#include <cstdint>

#include "engine/core/Geometry.h"
#include "engine/gui/Button.h"

namespace qel {
class TileFont;
}

namespace avg {

class VT3Button : public qel::gui::TextButton {
public:
    // At (x, y), as high as the font's characters and as wide as the text; a null font gives a
    // button of 0 x 0 that draws no caption.
    VT3Button(qel::TileFont* font, float x, float y, const char16_t* text, int32_t hover_sound);
    ~VT3Button() override;

    // The cursors' bob and alpha wobble, from the first update's clock reading on.
    void Update() override;
    // The draw-state closure: the focus marks in the focused state, then the caption with its
    // shadow (theme colour 2 at (1, 1), theme colour 7 at (0, 0)).
    void DrawFace(qel::gui::Button* sender, int32_t state);
    void MouseEntered(qel::GUIObject* sender);
    // Where DrawFace may draw, in the button's coordinates: the cursor squares, h by h beside
    // the button, their whole way up and down, the bar between them, the caption and its shadow.
    qel::RectScope GetDrawBounds() const;
    // GetDrawBounds with a pixel more on each side, for the filtering of a position between pixels.
    bool GetDrawReach(qel::ClipRect* reach) const override;
    // A focused button's cursors bob and its cursors' alpha wobbles, within its reach; any other
    // stays as it is.
    bool IsResting(std::vector<qel::ClipRect>* moving) const override;

    qel::TileFont* GetFont() const { return font_; }
    float GetBobOffset() const { return bob_offset_; }
    float GetAlphaWobble() const { return alpha_wobble_; }

    int32_t hover_sound = 0;
    float base_alpha = 0.5f;
    // The choices' option index (among all declared options, hidden ones included).
    int32_t option_index = 0;

private:
    qel::TileFont* font_;
    float bob_offset_ = 0;
    float alpha_wobble_ = 0;
    double start_time_ = 0;
    // The clock's first reading is 0, so the start needs a flag of its own.
    bool started_ = false;
};

}  // namespace avg

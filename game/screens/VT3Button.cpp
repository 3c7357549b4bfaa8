/*
 * Implements a focusable text button drawn in its own tile font. The constructor sizes the button
 * from the font and binds the draw and mouse-enter closures. Update advances a clock-driven bob
 * and alpha wobble for the focus cursors, and DrawFace paints the highlight bar, the two cursor
 * squares and a shadowed caption. GetDrawBounds collects everything DrawFace may touch, and
 * GetDrawReach and IsResting turn that into pixel rectangles.
 */
#include "game/screens/VT3Button.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Clock.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/TileFont.h"
#include "game/screens/ScreenDrawing.h"
#include "game/screens/ScreenSound.h"
#include "game/story/MessageSkin.h"

namespace avg {

// The base gets a zero width and an empty caption because both depend on the text, which the body
// sets afterwards.
VT3Button::VT3Button(qel::TileFont* font, float x, float y, const char16_t* text, int32_t hover_sound)
    : TextButton(x, y, 0, font != nullptr ? float(font->GetCharHeight()) : 0.0f, u""),
      hover_sound(hover_sound),
      font_(font) {
    this->font = font;
    Caption = text;
    Width = font != nullptr && text != nullptr ? float(font->GetStringWidth(text, -1)) : 0.0f;
    // IsResting below asks OnDraw whether this closure is at rest.
    OnDraw.SetResting(decltype(OnDraw)::Bind<&VT3Button::DrawFace>(this));
    GUIObject::OnMouseEnter = decltype(GUIObject::OnMouseEnter)::Bind<&VT3Button::MouseEntered>(this);
}

VT3Button::~VT3Button() = default;

void VT3Button::MouseEntered(qel::GUIObject* sender) {
    PlayScreenSound(hover_sound);
    // Plays the sound first, then passes the event on to the base Button's handler.
    Button::OnMouseEnter(sender);
}

void VT3Button::Update() {
    const double now = qel::GetDoubleTime();
    // The first call only records the start time, so the motion begins at phase 0 instead of
    // jumping to the clock's current reading.
    if (!started_) {
        start_time_ = now;
        started_ = true;
        return;
    }
    const double t = now - start_time_;
    const float height = font_ != nullptr ? float(font_->GetCharHeight()) : 0.0f;
    // Example: with a 20-pixel font the cursors move between -4 and +4 pixels over a period of 2π
    // seconds, and the wobble swings ±0.3 with a period of 4 seconds.
    bob_offset_ = float(std::sin(t) * height * 0.2);
    alpha_wobble_ = float(std::cos(t * std::numbers::pi / 2) * 0.3);
}

qel::RectScope VT3Button::GetDrawBounds() const {
    const float h = font_ != nullptr ? float(font_->GetCharHeight()) : 0.0f;
    // The squares bob up to a fifth of h up and down.
    float left = -h, top = -0.2f * h, right = GetWidth() + h, bottom = 1.2f * h;
    // Starts from the cursor area and then widens it by the caption's measured bounds, which may
    // reach past the button's width.
    const qel::String caption = Caption.Get();
    qel::RectScope bounds;
    if (font_ != nullptr && !caption.IsEmpty() && font_->GetStringBounds(0, 0, caption.GetText(), -1, &bounds)) {
        // The shadow lies a pixel down and right.
        left = std::min(left, bounds.Left), top = std::min(top, bounds.Top);
        right = std::max(right, bounds.GetRight() + 1), bottom = std::max(bottom, bounds.GetBottom() + 1);
    }
    return qel::RectScope(left, top, right - left, bottom - top);
}

bool VT3Button::GetDrawReach(qel::ClipRect* reach) const {
    const qel::RectScope b = GetDrawBounds();
    *reach = qel::PixelsCovering(b.Left, b.Top, b.GetRight(), b.GetBottom(), 1);
    return true;
}

bool VT3Button::IsResting(std::vector<qel::ClipRect>* moving) const {
    if (!OnDraw.IsResting()) return false;
    // Only a focused button animates; any other button reports resting and adds nothing to moving.
    if (GetDrawState() != qel::gui::bdsFocused) return true;
    const qel::RectScope b = GetDrawBounds();
    const float x = GetAbsLeft(), y = GetAbsTop();
    // The moving rectangle is in absolute coordinates, so the draw bounds are offset by the
    // button's absolute position.
    moving->push_back(qel::PixelsCovering(x + b.Left, y + b.Top, x + b.GetRight(), y + b.GetBottom(), 1));
    return true;
}

void VT3Button::DrawFace(qel::gui::Button* sender, int32_t state) {
    // Draws only for this button, even if the closure is reached with another sender.
    if (sender != this) return;
    qel::UnbindAllTextures();
    const float char_height = font_ != nullptr ? float(font_->GetCharHeight()) : 0.0f;
    if (state == qel::gui::bdsFocused) {
        DrawTextureOver(SelectCurrentTexture, 0, 0, GetWidth(), GetHeight());
        if (SelectCursorTexture != nullptr) {
            // With the default base_alpha of 0.5 the cursor alpha swings between 0.2 and 0.8.
            SelectCursorTexture->color.a = base_alpha + alpha_wobble_;
            // Each square is char_height on a side: one sits just left of x = 0, the other just
            // right of the width, and both are shifted down by the bob.
            DrawTextureOver(SelectCursorTexture, -char_height, bob_offset_, char_height, char_height);
            DrawTextureOver(SelectCursorTexture, GetWidth(), bob_offset_, char_height, char_height);
        }
    }
    const qel::String caption = Caption.Get();
    if (font_ == nullptr || caption.IsEmpty()) return;
    // The shadow is drawn first so that the caption covers it.
    font_->color = theme[2];
    font_->DrawString(1, 1, caption.GetText(), -1);
    font_->color = theme[7];
    font_->DrawString(0, 0, caption.GetText(), -1);
}

}  // namespace avg

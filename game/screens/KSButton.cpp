/*
 * Implements the three kit buttons and the data each shares through ClassShare. The frame button
 * stretches its layer over itself and, while focused, draws four quarters of the frame texture as
 * corner brackets whose offset follows a pulse counter that Draw marks and Update advances. The
 * menu button draws one sixteenth strip of the normal or focused atlas and grows it in from zero
 * scale over its first drawings. The list button draws a highlight bar and two shadowed texts.
 * GetDrawReach and IsResting tell the screen kit how far each button's drawing reaches and whether
 * it is still.
 */
#include "game/screens/KSButton.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/graphics/KPTLayer.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/TileFont.h"
#include "game/screens/ScreenDrawing.h"
#include "game/screens/ScreenSound.h"
#include "game/story/MessageSkin.h"
#include "game/story/PictureLoaders.h"
#include "game/story/SoundEffect.h"

namespace avg {
namespace {

constexpr GLenum kFrameFormat = 32853;  // GL_RGBA2: the brackets need few colours
constexpr float kStripWidth = 0.0625f;  // one of the sixteen strips of a menu atlas
constexpr float kGrowStep = 0.05f;

float CanvasScale() {
    // One unit per 800 canvas pixels: a canvas 800 wide gives 1.0, one 1600 wide gives 2.0.
    return float(qel::GetCanvasWidth()) * 0.00125f;
}

}  // namespace

// ---- KSFrameButton

FrameButtonShare::FrameButtonShare()
    : frame(LoadTexture2D(u"System\\Frame.TEX", kFrameFormat)),
      pulse_limit(int32_t(float(qel::GetCanvasWidth()) * 0.00125f * 12.0f)) {}

FrameButtonShare::~FrameButtonShare() = default;

KSFrameButton::KSFrameButton(int32_t left, int32_t top, int32_t width, int32_t height, qel::KPTLayer* layer)
    : Button(float(left), float(top), float(width), float(height)), layer(layer) {
    GUIObject::OnMouseEnter = decltype(GUIObject::OnMouseEnter)::Bind<&KSFrameButton::MouseEntered>(this);
}

KSFrameButton::~KSFrameButton() = default;

void KSFrameButton::MouseEntered(qel::GUIObject* sender) {
    PlayScreenSound(SystemSoundHover);
    Button::OnMouseEnter(sender);
}

void KSFrameButton::Draw() {
    const float width = GetWidth();
    const float height = GetHeight();
    if (layer != nullptr && layer->GetWidth() > 0 && layer->GetHeight() > 0)
        layer->Draw(0, 0, width / double(layer->GetWidth()), height / double(layer->GetHeight()));
    if (!IsFocused()) return;

    // Integer halving moves the brackets one pixel every two pulse steps: with a limit of 12 the
    // pulse runs from -12 to 13, so k falls from 6 to 0 and climbs back to 6.
    const float k = float(std::abs(pulse_ / 2));
    qel::Texture2D* frame = share_->frame.get();
    if (frame != nullptr && frame->GetWidth() > 0 && frame->GetHeight() > 0) {
        // The near brackets sit 4 pixels plus k outside the top-left corner; the far ones start 12
        // pixels in from the right and bottom edges plus k, cut to whole pixels.
        const float near_x = -k - 4;
        const float near_y = -k - 4;
        const float far_x = float(int32_t(width + k - 12));
        const float far_y = float(int32_t(height + k - 12));
        frame->DrawPartScaled(near_x, near_y, 0.0f, 0.0f, 0.5f, 0.5f, 1, 1);
        frame->DrawPartScaled(far_x, near_y, 0.5f, 0.0f, 0.5f, 0.5f, 1, 1);
        frame->DrawPartScaled(near_x, far_y, 0.0f, 0.5f, 0.5f, 0.5f, 1, 1);
        frame->DrawPartScaled(far_x, far_y, 0.5f, 0.5f, 0.5f, 0.5f, 1, 1);
    }
    pulse_drawn_ = true;
}

void KSFrameButton::Update() {
    Button::Update();
    if (!pulse_drawn_) return;
    pulse_drawn_ = false;
    const int32_t limit = share_->pulse_limit;
    // Past the limit the pulse wraps to -limit; on a canvas 800 wide the limit is 12, giving 26
    // steps per cycle.
    if (pulse_ > 0 && pulse_ > limit)
        pulse_ = -limit;
    else
        ++pulse_;
}

bool KSFrameButton::GetDrawReach(qel::ClipRect* reach) const {
    float left = 0, top = 0, right = GetWidth(), bottom = GetHeight();
    const qel::Texture2D* frame = share_->frame.get();
    if (frame != nullptr && frame->GetWidth() > 0 && frame->GetHeight() > 0) {
        // The pulse runs from -limit to limit + 1: the brackets reach k = (limit + 1) / 2 out,
        // each a quarter of the frame picture.
        const float k = float((share_->pulse_limit + 1) / 2);
        left = std::min(left, -k - 4), top = std::min(top, -k - 4);
        // The far brackets reach half the frame texture beyond where they start.
        right = std::max(right, float(int32_t(GetWidth() + k - 12)) + float(frame->GetWidth()) * 0.5f);
        bottom = std::max(bottom, float(int32_t(GetHeight() + k - 12)) + float(frame->GetHeight()) * 0.5f);
    }
    *reach = qel::PixelsCovering(left, top, right, bottom, 1);
    return true;
}

bool KSFrameButton::IsResting(std::vector<qel::ClipRect>* moving) const {
    // Without the focus no brackets are drawn, so nothing is added to the moving areas.
    if (!IsFocused()) return true;
    qel::ClipRect reach;
    GetDrawReach(&reach);
    // A position between pixels reaches one pixel further.
    const int32_t x = int32_t(std::floor(GetAbsLeft())), y = int32_t(std::floor(GetAbsTop()));
    // The reach is in button coordinates; adding the floored absolute position moves it onto the
    // canvas.
    moving->push_back({x + reach.left, y + reach.top, reach.width + 1, reach.height + 1});
    return true;
}

// ---- KSMenuButton

MenuButtonShare::MenuButtonShare()
    : normal(LoadLocalTexture2D(u"MenuNormal.TEX", 0)), focused(LoadLocalTexture2D(u"MenuSelect.TEX", 0)) {
    const float scale = CanvasScale();
    // The menu row starts at 60% of the canvas height: 360 on a canvas 600 high.
    menu_top = float(qel::GetCanvasHeight()) * 0.6f;
    if (normal != nullptr) {
        // Each button is one sixteenth of the normal atlas, so a 2048-wide atlas on a canvas 800
        // wide gives 128 pixels. Only the normal atlas sets the size; without it both sizes stay
        // zero.
        button_width = float(normal->GetWidth()) * kStripWidth * scale;
        button_height = float(normal->GetHeight()) * scale;
        normal->color.a = 0.75f;
    }
}

MenuButtonShare::~MenuButtonShare() = default;

KSMenuButton::KSMenuButton(double x, int32_t strip) : strip_u_(float(strip) * kStripWidth) {
    Left = float(x);
    Top = share_->menu_top;
    Width = share_->button_width;
    Height = share_->button_height;
    OnDraw.SetResting(decltype(OnDraw)::Bind<&KSMenuButton::DrawStrip>(this));
    GUIObject::OnMouseEnter = decltype(GUIObject::OnMouseEnter)::Bind<&KSMenuButton::MouseEntered>(this);
}

KSMenuButton::~KSMenuButton() = default;

void KSMenuButton::MouseEntered(qel::GUIObject* sender) {
    PlayScreenSound(SystemSoundHover);
    Button::OnMouseEnter(sender);
}

bool KSMenuButton::Proc_MouseLeftDown(int x, int y, uint32_t state) {
    // Only a press that lands over the button sounds; the press goes to Button either way.
    if (IsMouseOver()) PlayScreenSound(SystemSoundPress);
    return Button::Proc_MouseLeftDown(x, y, state);
}

void KSMenuButton::DrawStrip(qel::gui::Button* sender, int32_t state) {
    // The closure answers only for this button.
    if (sender != this) return;
    qel::Texture2D* texture = state == qel::gui::bdsFocused ? share_->focused.get() : share_->normal.get();
    // Full scale is the canvas height over 600: 1.0 on a canvas 600 high.
    const float full = float(qel::GetCanvasHeight()) / 600.0f;
    float scale = full;
    if (progress_ <= 1.0f) {
        // Progress steps 0.05 each drawing, so the strip reaches full size after about twenty
        // drawings. At progress 0.5 it is drawn at half scale and shifted a quarter of the button
        // width right, which keeps it centred.
        scale = full * progress_;
        offset_ = (1.0f - progress_) * GetWidth() * 0.5f;
        progress_ += kGrowStep;
    } else {
        offset_ = 0;
    }
    // The growth advances even when the texture is missing, so such a button still comes to rest.
    if (texture == nullptr || texture->GetWidth() <= 0 || texture->GetHeight() <= 0) return;
    texture->DrawPartScaled(offset_, 0, strip_u_, 0, kStripWidth, 1, scale, scale);
}

bool KSMenuButton::GetDrawReach(qel::ClipRect* reach) const {
    if (progress_ <= 1.0f) return false;
    float right = GetWidth(), bottom = GetHeight();
    const float scale = float(qel::GetCanvasHeight()) / 600.0f;
    for (const qel::Texture2D* t : {share_->normal.get(), share_->focused.get()}) {
        if (t == nullptr) continue;
        right = std::max(right, float(t->GetWidth()) * kStripWidth * scale);
        bottom = std::max(bottom, float(t->GetHeight()) * scale);
    }
    *reach = qel::PixelsCovering(0, 0, right, bottom, 1);
    return true;
}

bool KSMenuButton::IsResting(std::vector<qel::ClipRect>*) const { return progress_ > 1.0f && OnDraw.IsResting(); }

// ---- KSListButton

ListButtonShare::ListButtonShare() : bar(LoadTexture2D(u"System\\SelectBar.TEX", 0)) {}

ListButtonShare::~ListButtonShare() = default;

KSListButton::KSListButton(int32_t left, int32_t top, int32_t width, const char16_t* left_text,
                           const char16_t* right_text)
    : TextButton(float(left), float(top), float(width), MenuFont != nullptr ? float(MenuFont->GetCharHeight()) : 0.0f,
                 u"") {
    SetTexts(left_text, right_text);
}

KSListButton::~KSListButton() = default;

void KSListButton::SetTexts(const char16_t* left_text, const char16_t* right_text) {
    left_text_ = left_text;
    right_text_ = right_text;
    const float text_width =
        MenuFont != nullptr && !right_text_.IsEmpty() ? MenuFont->GetStringWidth(right_text_.GetText(), -1) : 0.0f;
    if (text_width <= 0)
        right_position_ = 0;
    else
        right_position_ = int32_t(GetWidth() - text_width - float(MenuFont->GetCharWidth()));
}

void KSListButton::Draw() {
    if (IsFocused()) DrawTextureOver(share_->bar.get(), 0, 0, GetWidth(), GetHeight());
    qel::TileFont* font = MenuFont.get();
    if (font == nullptr) return;
    const float right = float(right_position_);
    // The black shadow goes one pixel down and right first, so the white text covers it; both keep
    // the button's alpha.
    font->color = qel::Color4f{0, 0, 0, Alpha};
    if (!left_text_.IsEmpty()) font->DrawString(1, 1, left_text_.GetText(), -1);
    if (!right_text_.IsEmpty()) font->DrawString(right + 1, 1, right_text_.GetText(), -1);
    font->color = qel::Color4f{1, 1, 1, Alpha};
    if (!left_text_.IsEmpty()) font->DrawString(0, 0, left_text_.GetText(), -1);
    if (!right_text_.IsEmpty()) font->DrawString(right, 0, right_text_.GetText(), -1);
}

bool KSListButton::GetDrawReach(qel::ClipRect* reach) const {
    float left = 0, top = 0, right = GetWidth(), bottom = GetHeight();
    qel::TileFont* font = MenuFont.get();
    if (font != nullptr) {
        const auto add = [&](float x, const qel::String& text) {
            qel::RectScope bounds;
            // A text the font cannot measure adds nothing to the reach.
            if (text.IsEmpty() || !font->GetStringBounds(x, 0, text.GetText(), -1, &bounds)) return;
            // The shadow a pixel down and right.
            left = std::min(left, bounds.Left), top = std::min(top, bounds.Top);
            right = std::max(right, bounds.GetRight() + 1), bottom = std::max(bottom, bounds.GetBottom() + 1);
        };
        add(0, left_text_);
        add(float(right_position_), right_text_);
    }
    *reach = qel::PixelsCovering(left, top, right, bottom, 1);
    return true;
}

}  // namespace avg

/*
 * Implements the push button and its captioned form. The input handlers track a press and call
 * OnClick. Draw takes its state from GetDrawState and passes it to the OnDraw binding, whose
 * resting closure is DrawFace. TextButton replaces that closure with its own DrawFace, which draws
 * the base face when draw_face is set and then the caption; the caption is measured again whenever
 * it changes. A mouse click needs both the press and the release over the button, while Enter,
 * Space and pad button 6 click at once.
 */
#include "engine/gui/Button.h"

#include "engine/app/InputCodes.h"
#include "engine/gui/SkinDrawing.h"
#include "engine/gui/WidgetText.h"

namespace qel::gui {
namespace {

constexpr int kKeySpace = 69;
constexpr int kPadButtonAccept = 6;
constexpr unsigned kSelectable = 0x100;

}  // namespace

Button::Button() {
    Setup();
}

Button::Button(float left, float top, float width, float height) : GUIObject(left, top, width, height) {
    Setup();
}

Button::~Button() = default;

void Button::Setup() {
    name = u"Button";
    AddClassFlags(kSelectable);
    // Installed through SetResting, whose state IsResting reports.
    OnDraw.SetResting(decltype(OnDraw)::Bind<&Button::DrawFace>(this));
    // Hovering gives focus, so the button draws focused whenever it is neither disabled nor
    // pressed.
    GUIObject::OnMouseEnter = decltype(GUIObject::OnMouseEnter)::Bind<&Button::OnMouseEnter>(this);
}

int32_t Button::GetDrawState() const {
    // The order sets priority: a disabled button that is still pressed draws disabled, and a
    // focused button that is pressed draws pressed.
    if (!IsEnabled()) return bdsDisabled;
    if (pressed_) return bdsPressed;
    if (IsFocused()) return bdsFocused;
    return bdsNormal;
}

void Button::Draw() {
    if (OnDraw) OnDraw(this, GetDrawState());
}

bool Button::Proc_MouseLeftDown(int, int, uint32_t) {
    // A press outside the button clears any earlier pressed state.
    pressed_ = IsMouseOver();
    return pressed_;
}

bool Button::Proc_MouseLeftUp(int, int, uint32_t) {
    // Releases with no press behind them are not taken.
    if (!pressed_) return false;
    pressed_ = false;
    // A release outside only cancels the press, but it is still taken.
    if (IsMouseOver() && OnClick) OnClick(this);
    return true;
}

bool Button::Proc_JoystickDown(int button) {
    if (button != kPadButtonAccept) return false;
    // Routed through Proc_KeyDown so that the pad click takes the same path as Enter.
    return Proc_KeyDown(KeyEnter);
}

bool Button::Proc_KeyDown(int key) {
    if (key != KeyEnter && key != kKeySpace) return false;
    // Keys click at once on key down and never set pressed_, so no pressed face is shown.
    if (OnClick) OnClick(this);
    return true;
}

bool Button::Proc_Char(char16_t character) {
    // The Space key has already clicked for this press (and a held key repeats only the character).
    return character == u' ';
}

void Button::OnMouseEnter(GUIObject*) {
    Focus = true;
}

void Button::DrawFace(Button* sender, int32_t state) {
    if (sender != this) return;
    // Theme slots: 0 normal, 3 pressed, 4 disabled, 5 focused. Slot 1 is passed as the face's
    // second colour.
    const int32_t face_index = state == bdsDisabled ? 4 : state == bdsFocused ? 5 : state == bdsPressed ? 3 : 0;
    const Color4f& face = theme[face_index];
    DrawButtonFace(0, 0, GetWidth(), GetHeight(), face, theme[1]);
    // The frame is drawn after the face, so it lies on top.
    DrawRoundedBox(0, 0, GetWidth(), GetHeight(), face);
}

TextButton::TextButton() {
    Setup();
}

TextButton::TextButton(float left, float top, float width, float height, const char16_t* caption)
    : Button(left, top, width, height) {
    Setup();
    // Setup has already bound the change closure, so this assignment measures the caption.
    Caption = caption;
}

TextButton::~TextButton() = default;

void TextButton::Setup() {
    TextAlignment.Bind<&TextButton::GetTextAlignment, &TextButton::SetTextAlignment>(this);
    Caption.Bind(&caption_);
    // Each caption change updates caption_width_, which GetCaptionX needs for right and centre
    // alignment.
    Caption.changed = MethodBinding<void()>::Bind<&TextButton::MeasureCaption>(this);
    // This replaces the resting closure that Button::Setup set in the base constructor.
    OnDraw.SetResting(decltype(OnDraw)::Bind<&TextButton::DrawFace>(this));
}

void TextButton::MeasureCaption() {
    caption_width_ = static_cast<int32_t>(TextWidth(font, caption_));
}

float TextButton::GetCaptionY() const {
    // Centres the font height and truncates toward zero: a height of 20 and a font of 13 give 3.5,
    // stored as 3.
    return static_cast<float>(static_cast<int32_t>((GetHeight() - float(FontHeight(font))) * 0.5f));
}

float TextButton::GetCaptionX() const {
    // Left and right alignment use the vertical margin as their inset, so the caption sits as far
    // from the side as from the top.
    const float margin = (GetHeight() - float(FontHeight(font))) * 0.5f;
    switch (text_alignment_) {
        case taLeft: return static_cast<float>(static_cast<int32_t>(margin));
        case taRight: return static_cast<float>(static_cast<int32_t>(GetWidth() - float(caption_width_) - margin));
        // Centred example: a width of 100 and a caption of 40 give x 30.
        default: return static_cast<float>(static_cast<int32_t>((GetWidth() - float(caption_width_)) * 0.5f));
    }
}

void TextButton::DrawFace(Button* sender, int32_t state) {
    if (sender != this) return;
    // Called directly, because OnDraw no longer points at the base face.
    if (draw_face) Button::DrawFace(this, state);
    if (caption_.IsEmpty()) return;
    Color4f colour = theme[7];
    // Only the alpha dims; the RGB of theme slot 7 is kept.
    if (!IsEnabled()) colour.a = 0.5f;
    DrawWidgetText(font, colour, GetCaptionX(), GetCaptionY(), caption_);
}

}  // namespace qel::gui

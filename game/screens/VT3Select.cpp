/*
 * Implements the modal yes/no question and the one-button message form. Both constructors lay out
 * their text in the menu font, size the back form around the text and a button row, centre the
 * form, and add VT3Button captions bound to click handlers. A click sets flow_state to fosReturn,
 * and the owning flow then ends the form. VT3Select also darkens the screen step by step in Draw,
 * and both forms draw their text over the form in DrawTop.
 */
#include "game/screens/VT3Select.h"

#include <algorithm>

#include "engine/graphics/TileFont.h"
#include "game/screens/KSForm.h"
#include "game/screens/ScreenDrawing.h"
#include "game/screens/ScreenSound.h"
#include "game/screens/VT3Button.h"
#include "game/story/MessageSkin.h"
#include "game/story/SoundEffect.h"

namespace avg {
namespace {

constexpr float kDarkeningStep = 0.025f;
constexpr float kDarkeningLimit = 0.7f;

struct MenuMetrics {
    int32_t height = 0;  // F
    int32_t width = 0;   // C
};

// Without a menu font the metrics stay zero, and so do all the sizes derived from them below.
MenuMetrics GetMenuMetrics() {
    MenuMetrics metrics;
    if (MenuFont != nullptr) {
        metrics.height = MenuFont->GetCharHeight();
        metrics.width = MenuFont->GetCharWidth();
    }
    return metrics;
}

int32_t TextWidth(const char16_t* text) {
    return MenuFont != nullptr && text != nullptr ? int32_t(MenuFont->GetStringWidth(text, -1)) : 0;
}

// The text laid out without wrapping; an empty layout without a font or text.
void LayOut(qel::Makeup& layout, const qel::String& text) {
    if (MenuFont != nullptr && !text.IsEmpty()) MenuFont->Layout(layout, text.GetText(), -1);
}

VT3Button* AddFormButton(KSForm* form, float x, float y, const char16_t* caption) {
    // The button takes its size from the menu font and plays the system hover sound; theme colour
    // 7 is the caption colour that VT3Button::DrawFace uses.
    auto* button = new VT3Button(MenuFont.get(), x, y, caption, SystemSoundHover);
    button->theme[7] = qel::Color4f(kFormTextColor[0], kFormTextColor[1], kFormTextColor[2], kFormTextColor[3]);
    form->Add(button);
    return button;
}

void DrawFormText(KSForm* form, const qel::Makeup& layout, const qel::String& text) {
    if (MenuFont == nullptr || text.IsEmpty()) return;
    MenuFont->color = qel::Color4f(kFormTextColor[0], kFormTextColor[1], kFormTextColor[2], kFormTextColor[3]);
    // The layout's offsets place the text relative to the form's top-left corner.
    MenuFont->DrawLayout(form->GetLeft(), form->GetTop(), layout, text.GetText(), -1);
}

}  // namespace

VT3Select::VT3Select(const char16_t* question, const char16_t* yes, const char16_t* no)
    : KSFormFlow(nullptr, -1, -1), question_(question) {
    const MenuMetrics menu = GetMenuMetrics();
    LayOut(layout_, question_);
    layout_.offset_y = menu.height / 2;
    const int32_t yes_width = TextWidth(yes);
    const int32_t no_width = TextWidth(no);
    // Example: char width 10, captions 40 and 60, question 200 wide: m = 50 + 120 = 170, which is
    // less than 4 × 10 + 200 = 240, so the width is 240 and the question's offset_x is 20.
    const int32_t m = 5 * menu.width + 2 * std::max(yes_width, no_width);
    const int32_t width = m < 4 * menu.width + layout_.width ? 4 * menu.width + layout_.width : m;
    back_form->Width = float(width);
    layout_.offset_x = int32_t(float(width - layout_.width) * 0.5f);
    // Half a line above the question, the buttons half a line below it, one line of button and
    // half a line below: 2.5 lines plus the text. With 20-pixel lines and one text line this gives
    // 70 and buttons at y = 40.
    back_form->Height = float(int32_t(float(menu.height) * 2.5f + float(layout_.height)));
    objects.CenterObject(back_form, -1, -1);

    const float w = float(width);
    const float y = float(menu.height / 2 + layout_.offset_y + layout_.height);
    // Each button is centred in its half. In the example, yes is at (120 − 40) / 2 = 40 and no at
    // 120 + (120 − 60) / 2 = 150.
    yes_button = AddFormButton(back_form, float(int32_t((w * 0.5f - float(yes_width)) * 0.5f)), y, yes);
    no_button = AddFormButton(back_form, float(int32_t(w * 0.5f + (w * 0.5f - float(no_width)) * 0.5f)), y, no);
    yes_button->OnClick = decltype(yes_button->OnClick)::Bind<&VT3Select::YesClicked>(this);
    no_button->OnClick = decltype(no_button->OnClick)::Bind<&VT3Select::NoClicked>(this);
    // Enter or Space right away answers no.
    back_form->SetSelectObject(no_button);
    PlayScreenSound(SystemSoundConfirmOpen);
}

VT3Select::~VT3Select() = default;

void VT3Select::YesClicked(qel::gui::Button*) {
    // The flow state is set before OnResult, so the callback already sees the form returning.
    flow_state = fosReturn;
    PlayScreenSound(SystemSoundPress);
    // An unbound OnResult is skipped.
    if (OnResult) OnResult(true);
}

void VT3Select::NoClicked(qel::gui::Button*) {
    flow_state = fosReturn;
    PlayScreenSound(SystemSoundNo);
    if (OnResult) OnResult(false);
}

// At rest exactly when Draw has stopped raising the darkening.
bool VT3Select::IsOwnDrawingAtRest() const { return !(darkening_ < kDarkeningLimit); }

void VT3Select::Draw() {
    DarkenCanvas(darkening_, darkening_);
    if (darkening_ < kDarkeningLimit) darkening_ += kDarkeningStep;
}

void VT3Select::DrawTop() {
    DrawFormText(back_form, layout_, question_);
}

// Uses the same layout as VT3Select, with the width taken from the text alone and a single button
// centred across the whole form.
PopForm::PopForm(const char16_t* text, const char16_t* caption) : KSFormFlow(nullptr, 0, 0), text_(text) {
    const MenuMetrics menu = GetMenuMetrics();
    LayOut(layout_, text_);
    const int32_t width = 4 * menu.width + layout_.width;
    back_form->Width = float(width);
    back_form->Height = float(int32_t(float(menu.height) * 2.5f + float(layout_.height)));
    layout_.offset_y = menu.height / 2;
    layout_.offset_x = int32_t(float(width - layout_.width) * 0.5f);
    objects.CenterObject(back_form, -1, -1);
    const float x = float(int32_t(float(width - TextWidth(caption)) * 0.5f));
    const float y = float(menu.height / 2 + layout_.offset_y + layout_.height);
    button = AddFormButton(back_form, x, y, caption);
    button->OnClick = decltype(button->OnClick)::Bind<&PopForm::ButtonClicked>(this);
    // Enter or Space presses the button.
    back_form->SetSelectObject(button);
}

PopForm::~PopForm() = default;

// Opening plays no sound and a click reports no answer; the owner only sees the flow return.
void PopForm::ButtonClicked(qel::gui::Button*) {
    flow_state = fosReturn;
    PlayScreenSound(SystemSoundPress);
}

void PopForm::DrawTop() {
    DrawFormText(back_form, layout_, text_);
}

}  // namespace avg

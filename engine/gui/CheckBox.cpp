/*
 * Implements the check box. The constructor binds Checked and Caption, sets the height from the
 * skin's box and the font, then assigns the caption, whose change closure sets the object's name
 * and width. A press over the box writes through Checked, so SetChecked stores the value and calls
 * OnChange. DrawBox draws the skin's box, the mark when checked, and the caption after a 2-pixel
 * gap.
 */
#include "engine/gui/CheckBox.h"

#include <algorithm>

#include "engine/graphics/Texture2D.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/WidgetText.h"

namespace qel::gui {
namespace {

constexpr unsigned kSelectable = 0x100;
constexpr float kCaptionGap = 2;

// The skin's box or mark when it holds a picture; absent without a skin or when the file was missing.
Texture2D* SkinPicture(Texture2D* texture) {
    // A texture whose GL name is 0 holds no picture, so it counts as absent.
    return texture != nullptr && texture->GetGLName() != 0 ? texture : nullptr;
}

float BoxWidth() {
    Texture2D* box = SkinPicture(GUISkinTable.check_box);
    return box != nullptr ? float(box->GetWidth()) : 0;
}

float BoxHeight() {
    Texture2D* box = SkinPicture(GUISkinTable.check_box);
    return box != nullptr ? float(box->GetHeight()) : 0;
}

}  // namespace

CheckBox::CheckBox(float left, float top, const char16_t* caption, bool checked) {
    AddClassFlags(kSelectable);
    Checked.Bind<&CheckBox::IsChecked, &CheckBox::SetChecked>(this);
    Caption.Bind(&caption_);
    Caption.changed = MethodBinding<void()>::Bind<&CheckBox::UpdateSize>(this);
    OnDraw.SetResting(decltype(OnDraw)::Bind<&CheckBox::DrawBox>(this));
    // The enabled box colour starts as opaque white.
    theme[0] = Color4f(1, 1, 1, 1);
    Left = left;
    Top = top;
    // The taller of the box and the font; without a box picture this is the font height.
    Height = std::max(BoxHeight(), float(FontHeight(font)));
    // This assignment fires UpdateSize, which sets the name and Width.
    Caption = caption;
    // Written to the field, not through Checked, so OnChange does not hear of the initial value.
    checked_ = checked;
}

CheckBox::~CheckBox() = default;

void CheckBox::SetChecked(bool checked) {
    checked_ = checked;
    if (OnChange) OnChange(this, checked);
}

void CheckBox::UpdateSize() {
    String object_name(u"CheckBox:");
    object_name.Append(caption_);
    name = object_name;
    // Example: a box 16 wide and a caption 40 wide give 16 + 2 + 40 = 58.
    Width = BoxWidth() + kCaptionGap + TextWidth(font, caption_);
}

void CheckBox::Draw() {
    if (OnDraw) OnDraw(this);
}

bool CheckBox::Proc_MouseLeftDown(int, int, uint32_t) {
    if (!IsMouseOver()) return false;
    // Goes through the property so that SetChecked runs and OnChange hears of the toggle.
    Checked = !checked_;
    return true;
}

void CheckBox::DrawBox(GUIObject* sender) {
    if (sender != this) return;
    const Color4f& box_colour = IsEnabled() ? theme[0] : theme[4];
    const Color4f& text_colour = IsEnabled() ? theme[7] : theme[8];
    if (Texture2D* box = SkinPicture(GUISkinTable.check_box)) {
        box->color = box_colour;
        box->color.Clamp();
        box->UseDraw(0, 0, 1, 1);
        Texture2D* mark = SkinPicture(GUISkinTable.check_true);
        if (checked_ && mark != nullptr) {
            // The mark is black with the box colour's alpha, so it fades along with the disabled
            // box.
            mark->color = Color4f(0, 0, 0, box_colour.a);
            mark->color.Clamp();
            // The mark is shifted right by an eighth of the box width and up by a quarter of its
            // height.
            mark->UseDraw(0.125f * BoxWidth(), -0.25f * BoxHeight(), 1, 1);
        }
    }
    // The caption is drawn even without a box picture; it then starts at x 2. It is centred
    // vertically within the height.
    DrawWidgetText(font, text_colour, BoxWidth() + kCaptionGap, (GetHeight() - float(FontHeight(font))) * 0.5f,
                   caption_);
}

}  // namespace qel::gui

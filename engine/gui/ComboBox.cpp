/*
 * Implements a drop-down selector over a menu list. index_ holds the selected entry or -1, and
 * SetIndex and Update keep it within the list's count. A press over the box binds each entry's
 * click and measure closures to this box, then opens the list below it. An entry click moves the
 * check mark, stores the index and calls OnChange. DrawBox sizes the box from the entries' text,
 * then draws the face, the selected text and the arrow part.
 */
#include "engine/gui/ComboBox.h"

#include <algorithm>

#include "engine/app/ObjectControl.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/SkinDrawing.h"

namespace qel::gui {

// Starts 16 high; DrawBox sets Height again on every draw.
ComboBox::ComboBox(float left, float top, float width) : GUIObject(left, top, width, 16) {
    Index.Bind<&ComboBox::GetIndex, &ComboBox::SetIndex>(this);
    Count.Bind<&ComboBox::GetCount>(this);
    OnDraw.SetResting(decltype(OnDraw)::Bind<&ComboBox::DrawBox>(this));
}

ComboBox::~ComboBox() = default;

// Any index out of range, such as 5 with 3 entries, becomes -1 (no selection).
void ComboBox::SetIndex(int32_t index) { index_ = index < 0 || index >= GetCount() ? -1 : index; }

MenuItem* ComboBox::GetSelectedItem() const {
    if (index_ < 0 || index_ >= GetCount()) return nullptr;
    return *list_.GetSubItems().GetItem(index_);
}

void ComboBox::Update() {
    // Clears an index left past the end after the list has shrunk.
    if (index_ >= GetCount()) index_ = -1;
}

void ComboBox::Draw() {
    if (OnDraw) OnDraw(this);
}

bool ComboBox::Proc_MouseLeftDown(int, int, uint32_t) {
    if (!IsMouseOver()) return false;
    const int32_t count = GetCount();
    // An empty list takes the press without opening anything.
    if (count == 0) return true;
    if (count == 1) {
        // With one entry nothing opens: it is selected at once and OnChange is called, even when
        // it was already selected.
        index_ = 0;
        if (OnChange) OnChange(this);
        return true;
    }
    for (int32_t i = 0; i < count; ++i) {
        MenuItem* entry = *list_.GetSubItems().GetItem(i);
        // Bound again on every open, so each entry present now reports to this box.
        entry->OnClick = decltype(MenuItem::OnClick)::Bind<&ComboBox::OnItemClick>(this);
        entry->OnMeasure = decltype(MenuItem::OnMeasure)::Bind<&ComboBox::MeasureEntry>(this);
    }
    // The list drops from the box's lower edge, its left edge on the box's.
    open_page_ = list_.Open(GetOwner(), GetAbsLeft(), GetAbsTop() + GetHeight());
    return true;
}

void ComboBox::MeasureEntry(MenuItem* item, float& width, float& height) {
    // The item's own measure runs first, and the width is only ever raised, so the list is at
    // least as wide as the box.
    item->Measure(item, width, height);
    if (width >= GetWidth()) return;
    width = GetWidth();
    item->Width = width;
}

void ComboBox::OnItemClick(MenuItem* item) {
    // index_ is still the old selection here, so GetSelectedItem finds the item whose mark must be
    // cleared.
    open_page_ = nullptr;  // the item has closed it
    if (MenuItem* old = GetSelectedItem()) old->Checked = false;
    index_ = item->GetIndex();
    item->Checked = true;
    if (OnChange) OnChange(this);
}

void ComboBox::DrawBox(GUIObject* sender) {
    if (sender != this) return;
    // Starting largest at 16 keeps the box at least 16 high, even for an empty list.
    float largest = 16, widest = 0, total = 0;
    for (int32_t i = GetCount() - 1; i >= 0; --i) {
        float w = 0, h = 0;
        (*list_.GetSubItems().GetItem(i))->GetTextSize(w, h);
        largest = std::max(largest, h);
        widest = std::max(widest, w);
        total += h;
    }
    widest_ = widest;
    total_height_ = total;
    // Height follows the tallest entry text, so drawing can resize the box.
    Height = largest;
    const float w = GetWidth(), h = GetHeight();
    // The left face stops 16 pixels short of the right edge, leaving room for the arrow part drawn
    // in theme colour 5.
    DrawButtonFace(0, 0, w - 16, h, theme[0], theme[1]);
    if (MenuItem* selected = GetSelectedItem()) {
        float text_width = 0, text_height = 0;
        selected->GetTextSize(text_width, text_height);
        // The text starts 8 pixels in and is centred vertically: a box 20 high with text 14 high
        // gives y 3.
        selected->DrawText(8, (h - text_height) * 0.5f, w - 16, theme[7]);
    }
    DrawButtonFace(w - 16, 0, 16, h, theme[5], theme[1]);
    DrawRoundedBox(0, 0, w, h, theme[0]);
    DrawSkinPicture(GUISkinTable.up_down, w - 16, (h - 16) * 0.5f, 1, theme[7]);
}

}  // namespace qel::gui

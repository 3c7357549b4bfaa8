/*
 * Builds the part that the save and load screens share. The constructor lays out the hint form and
 * its five labels with the shared helpers, then reads each slot from first to last through
 * ReadSlotContents and adds one RecordButton row per slot. Focusing a row calls ShowRecordInfo,
 * which fills the labels and takes a thumbnail hold from the screen's cache for DrawTop to frame.
 * Clicking a row goes through OnRecordClick to the subclass's SelectRecord, and ShowContents puts
 * a slot's contents on a row both at construction and after a save.
 */
#include "game/screens/RecordUnit.h"

#include <GL/glew.h>

#include "engine/graphics/KPT.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/TileFont.h"
#include "engine/gui/Label.h"
#include "engine/gui/ScrollBox.h"
#include "game/screens/KSForm.h"
#include "game/screens/ScreenDrawing.h"
#include "game/screens/ScreenSound.h"
#include "game/story/ChapterTable.h"
#include "game/story/MessageSkin.h"
#include "game/story/PictureLoaders.h"
#include "game/story/SoundEffect.h"

namespace avg {

namespace {

// An empty String may give a null text; widgets get an empty literal instead.
const char16_t* OrEmpty(const qel::String& text) { return text.GetText() != nullptr ? text.GetText() : u""; }

void SetLabel(qel::gui::Label* label, const char16_t* prefix, const qel::String& text) {
    qel::String line(prefix);
    line += text;
    label->Text = line;
}

// 0 without a menu font, so the layout then falls back to its fixed pixel offsets alone.
float MenuCharHeight() { return MenuFont != nullptr ? float(MenuFont->GetCharHeight()) : 0.0f; }

}  // namespace

// ---- the hint layout ----------------------------------------------------------------------------

KSForm* AddHintForm(KSScrollBoxFlow& screen) {
    const float f = MenuCharHeight();
    const int32_t title_height = screen.title_texture != nullptr ? screen.title_texture->GetHeight() : 0;
    // With F = 20 the form is truncate(135) = 135 high, placed 16 pixels below the title picture.
    auto* form = new KSForm(16, title_height + 16, int32_t(screen.back_form->GetWidth()), int32_t(f * 6.75f));
    form->name = u"HintForm";
    form->Movable = false;
    screen.objects.Add(form);
    // The back form moves down by 7 x F, 140 for F = 20, and then loses as much height, so its
    // bottom edge stays put; the scroll box shrinks by the same amount.
    screen.back_form->Top = screen.back_form->Top + 7 * f;
    screen.back_form->Height = screen.back_form->GetHeight() - 7 * f;
    screen.scroll_box->Height = screen.scroll_box->GetHeight() - 7 * f;
    return form;
}

qel::gui::Label* AddHintLabel(KSForm* form, int32_t line, const char16_t* text) {
    auto* label = new qel::gui::Label(16, float(int32_t(float(line) * MenuCharHeight() * 1.125f + 16)), text);
    label->font = MenuFont.get();
    label->theme[7] = qel::Color4f(1, 1, 1, 1);
    label->UpdateSize();
    form->Add(label);
    return label;
}

qel::RectScope HintThumbnailRect(const KSForm& form) {
    // For a form 135 high the thumbnail is 103 high and 103 x 4 / 3, about 137.3, wide.
    const float height = form.GetHeight() - 32;
    const float width = height * 4 / 3;
    qel::RectScope rect;
    rect.Set(form.Left + form.GetWidth() - width - 16, form.Top + 16, width, height);
    return rect;
}

void DrawFramedThumbnail(const qel::RectScope& r, qel::KPT* picture) {
    qel::UnbindAllTextures();
    // Additive blending, so the grey frame lightens what lies beneath; it reaches 2 pixels beyond
    // the rectangle on each side, and the picture drawn after it covers the inside.
    qel::SetBlendFunc(GL_ONE, GL_ONE);
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    glRectf(r.Left - 2, r.Top - 2, r.Left + r.Width + 2, r.Top + r.Height + 2);
    // Guards the divisions below against a zero size.
    if (picture == nullptr || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return;
    // The scale factors are rectangle size over picture size on each axis.
    picture->Draw(r.Left, r.Top, r.Width / picture->GetWidth(), r.Height / picture->GetHeight());
}

// ---- rows ---------------------------------------------------------------------------------------

RecordButton::RecordButton(int32_t left, int32_t top, int32_t width, const char16_t* title,
                           const char16_t* date, qel::MethodBinding<void(RecordButton* button)> on_focus)
    : KSListButton(left, top, width, title, date), OnRecordFocus(on_focus) {}

RecordButton::~RecordButton() = default;

void RecordButton::SetFocus(bool focused) {
    if (focused) {
        PlayScreenSound(SystemSoundHover);
        // The sound plays and the row is reported only on gaining the focus; losing it goes
        // straight to the base handling.
        if (OnRecordFocus) OnRecordFocus(this);
    }
    KSListButton::SetFocus(focused);
}

// ---- the screen ---------------------------------------------------------------------------------

qel::String RecordUnit::SlotName(int32_t slot) {
    qel::String name;
    // No padding, so slot 7 is "7" while its title shows "07".
    name.Format(u"%d", slot);
    return name;
}

RecordUnit::RecordUnit(const char16_t* title, int32_t first, int32_t last) : KSScrollBoxFlow(title) {
    background = LoadKPT(u"System\\RecordBackground.KPT");
    const float f = MenuCharHeight();
    hint_form = AddHintForm(*this);
    number_label = AddHintLabel(hint_form, 0, u"No.Index");
    route_label = AddHintLabel(hint_form, 1, u"");
    chapter_label = AddHintLabel(hint_form, 2, u"");
    date_label = AddHintLabel(hint_form, 3, u"Save Date:");
    play_time_label = AddHintLabel(hint_form, 4, u"Play Time:");
    thumbnail_rect = HintThumbnailRect(*hint_form);

    // Rows are truncate(F x 1.1) apart, 22 for F = 20; when first is greater than last, no row is
    // added.
    const int32_t row_height = int32_t(f * 1.1f);
    int32_t y = 0;
    for (int32_t slot = first; slot <= last; ++slot, y += row_height) {
        const SlotContents row = ReadSlotContents(slot);
        AddRecordButton(y, slot, row.title, row.date_text, row.script, row.play_time);
    }
    // The screen selects the back form and the back form selects the scroll box, so input reaches
    // the rows.
    objects.SetSelectObject(back_form);
    back_form->SetSelectObject(scroll_box);
}

RecordUnit::~RecordUnit() {
    // The hold goes before the cache it points into.
    current_thumbnail.Reset();
}

RecordUnit::SlotContents RecordUnit::ReadSlotContents(int32_t slot) {
    SlotContents row;
    qel::Date date;
    qel::Time time;
    if (ReadSaveSummary(SlotName(slot), row.script, date, time, row.play_time)) {
        qel::String chapter;
        data::GetChapterName(row.script, chapter);
        row.title = MakeRecordTitle(slot, chapter, row.script);
        // A readable save without a stamp still gets a non-empty date text, so its row stays full
        // strength and can be loaded.
        row.date_text = date.GetYear() < 1 ? qel::String(u"无时间记录") : MakeRecordDate(date, time);
    } else {
        // On a failed read the date text stays empty, which makes ShowContents draw the row faint.
        row.script.Clear();
        row.play_time = 0;
        row.title.Format(u"%02d.No Data", slot);
    }
    return row;
}

RecordButton* RecordUnit::AddRecordButton(int32_t y, int32_t slot, const qel::String& title,
                                          const qel::String& date_text, const qel::String& script,
                                          int64_t play_time) {
    // Rows are indented by one character width plus 8, or 8 without a font.
    const int32_t left = MenuFont != nullptr ? MenuFont->GetCharWidth() + 8 : 8;
    auto* button = new RecordButton(left, y, int32_t(scroll_box->GetWidth() - 32), OrEmpty(title), OrEmpty(date_text),
                                    qel::MethodBinding<void(RecordButton*)>::Bind<&RecordUnit::ShowRecordInfo>(this));
    button->OnClick = qel::MethodBinding<void(qel::gui::Button*)>::Bind<&RecordUnit::OnRecordClick>(this);
    button->slot = slot;
    // Sets the texts again together with the faintness, the names and the play time, through the
    // same path that is used to refresh a row after a save.
    ShowContents(button, {title, date_text, script, play_time});
    scroll_box->Add(button);
    return button;
}

void RecordUnit::ShowContents(RecordButton* button, const SlotContents& row) {
    button->SetTexts(OrEmpty(row.title), OrEmpty(row.date_text));
    // A row without a date has no game to load.
    button->Alpha = row.date_text.IsEmpty() ? 0.25f : 1.0f;
    // Cleared first so a refreshed row keeps no route or chapter from the game it showed before.
    button->route_name.Clear();
    button->chapter_name.Clear();
    if (!row.script.IsEmpty()) {
        data::GetChapterRoute(row.script, button->route_name);
        data::GetChapterName(row.script, button->chapter_name);
    }
    button->date_text = row.date_text;
    button->play_time = row.play_time;
}

void RecordUnit::ShowRecordInfo(RecordButton* button) {
    if (button == nullptr) {
        // Without a row only the thumbnail hold is dropped, and DrawTop then draws the bare frame;
        // the labels keep their text.
        current_thumbnail.Reset();
        return;
    }
    // The slot name picks the ".kpt" file, and the result is an empty hold when that file is
    // missing.
    current_thumbnail = LoadSaveThumbnail(SlotName(button->slot), thumbnail_cache);
    number_label->Text = qel::String(u"No.") + SlotName(button->slot);
    route_label->Text = button->route_name;
    chapter_label->Text = button->chapter_name;
    SetLabel(date_label, u"Save Date: ", button->date_text);
    SetLabel(play_time_label, u"Play Time: ", MakePlayTimeText(button->play_time));
}

void RecordUnit::OnRecordClick(qel::gui::Button* sender) {
    // Only RecordButton senders carry a slot; any other button is ignored.
    auto* button = dynamic_cast<RecordButton*>(sender);
    if (button != nullptr) SelectRecord(button, button->slot);
}

void RecordUnit::Draw() { DrawPictureOverCanvas(background.get()); }

// A null picture from an empty hold leaves only the frame.
void RecordUnit::DrawTop() { DrawFramedThumbnail(thumbnail_rect, current_thumbnail.Get()); }

}  // namespace avg

#include "game/screens/RecordUnit.h"

#include <GL/glew.h>

#include "engine/graphics/KPT.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/TileFont.h"
#include "engine/gui/Label.h"
#include "engine/gui/ScrollBox.h"
#include "game/screens/KSForm.h"
#include "game/screens/ScreenSound.h"
#include "game/story/ChapterTable.h"
#include "game/story/MessageSkin.h"
#include "game/story/PictureLoaders.h"
#include "game/story/SoundEffect.h"

namespace avg {

namespace {

const char16_t* OrEmpty(const qel::String& text) { return text.GetText() != nullptr ? text.GetText() : u""; }

qel::gui::Label* AddHintLabel(KSForm* form, float y, const char16_t* text) {
    auto* label = new qel::gui::Label(16, y, text);
    label->font = MenuFont.get();
    label->theme[7] = qel::Color4f(1, 1, 1, 1);
    label->UpdateSize();
    form->Add(label);
    return label;
}

void SetLabel(qel::gui::Label* label, const char16_t* prefix, const qel::String& text) {
    qel::String line(prefix);
    line += text;
    label->Text = line;
}

}  // namespace

// ---- rows ---------------------------------------------------------------------------------------

RecordButton::RecordButton(int32_t left, int32_t top, int32_t width, const char16_t* title,
                           const char16_t* date, qel::MethodBinding<void(RecordButton* button)> on_focus)
    : KSListButton(left, top, width, title, date), OnRecordFocus(on_focus) {}

RecordButton::~RecordButton() = default;

void RecordButton::SetFocus(bool focused) {
    if (focused) {
        PlayScreenSound(SystemSoundHover);
        if (OnRecordFocus) OnRecordFocus(this);
    }
    KSListButton::SetFocus(focused);
}

// ---- the screen ---------------------------------------------------------------------------------

qel::String RecordUnit::SlotName(int32_t slot) {
    qel::String name;
    name.Format(u"%d", slot);
    return name;
}

RecordUnit::RecordUnit(const char16_t* title, int32_t first, int32_t last) : KSScrollBoxFlow(title) {
    background = LoadKPT(u"System\\RecordBackground.KPT");
    const float f = MenuFont != nullptr ? float(MenuFont->GetCharHeight()) : 0.0f;
    const int32_t title_height = title_texture != nullptr ? title_texture->GetHeight() : 0;

    hint_form = new KSForm(16, title_height + 16, int32_t(back_form->GetWidth()), int32_t(f * 6.75f));
    hint_form->name = u"HintForm";
    hint_form->Movable = false;
    objects.Add(hint_form);
    number_label = AddHintLabel(hint_form, 16, u"No.Index");
    route_label = AddHintLabel(hint_form, float(int32_t(1 * f * 1.125f + 16)), u"");
    chapter_label = AddHintLabel(hint_form, float(int32_t(2 * f * 1.125f + 16)), u"");
    date_label = AddHintLabel(hint_form, float(int32_t(3 * f * 1.125f + 16)), u"Save Date:");
    play_time_label = AddHintLabel(hint_form, float(int32_t(4 * f * 1.125f + 16)), u"Play Time:");

    const float thumb_height = hint_form->GetHeight() - 32;
    const float thumb_width = thumb_height * 4 / 3;
    thumbnail_rect.Set(hint_form->Left + hint_form->GetWidth() - thumb_width - 16, hint_form->Top + 16, thumb_width,
                       thumb_height);

    // Room for the hint form.
    back_form->Top = back_form->Top + 7 * f;
    back_form->Height = back_form->GetHeight() - 7 * f;
    scroll_box->Height = scroll_box->GetHeight() - 7 * f;

    const int32_t row_height = int32_t(f * 1.1f);
    int32_t y = 0;
    for (int32_t slot = first; slot <= last; ++slot, y += row_height) {
        qel::String script;
        qel::Date date;
        qel::Time time;
        int64_t play_time = 0;
        if (ReadSaveSummary(SlotName(slot), script, date, time, play_time)) {
            qel::String chapter;
            data::GetChapterName(script, chapter);
            const qel::String date_text =
                date.GetYear() < 1 ? qel::String(u"无时间记录") : MakeRecordDate(date, time);
            AddRecordButton(y, slot, MakeRecordTitle(slot, chapter, script), date_text, script, play_time);
        } else {
            qel::String empty_title;
            empty_title.Format(u"%02d.No Data", slot);
            AddRecordButton(y, slot, empty_title, qel::String(), qel::String(), 0);
        }
    }
    objects.SetSelectObject(back_form);
    back_form->SetSelectObject(scroll_box);
}

RecordUnit::~RecordUnit() {
    // The hold goes before the cache it points into.
    current_thumbnail.Reset();
}

RecordButton* RecordUnit::AddRecordButton(int32_t y, int32_t slot, const qel::String& title,
                                          const qel::String& date_text, const qel::String& script,
                                          int64_t play_time) {
    const int32_t left = MenuFont != nullptr ? MenuFont->GetCharWidth() + 8 : 8;
    auto* button = new RecordButton(left, y, int32_t(scroll_box->GetWidth() - 32), OrEmpty(title), OrEmpty(date_text),
                                    qel::MethodBinding<void(RecordButton*)>::Bind<&RecordUnit::ShowRecordInfo>(this));
    button->OnClick = qel::MethodBinding<void(qel::gui::Button*)>::Bind<&RecordUnit::OnRecordClick>(this);
    button->Alpha = date_text.IsEmpty() ? 0.25f : 1.0f;
    button->slot = slot;
    if (!script.IsEmpty()) {
        data::GetChapterRoute(script, button->route_name);
        data::GetChapterName(script, button->chapter_name);
    }
    button->date_text = date_text;
    button->play_time = play_time;
    scroll_box->Add(button);
    return button;
}

void RecordUnit::ShowRecordInfo(RecordButton* button) {
    if (button == nullptr) {
        current_thumbnail.Reset();
        return;
    }
    current_thumbnail = LoadSaveThumbnail(SlotName(button->slot), thumbnail_cache);
    number_label->Text = qel::String(u"No.") + SlotName(button->slot);
    route_label->Text = button->route_name;
    chapter_label->Text = button->chapter_name;
    SetLabel(date_label, u"Save Date: ", button->date_text);
    SetLabel(play_time_label, u"Play Time: ", MakePlayTimeText(button->play_time));
}

void RecordUnit::OnRecordClick(qel::gui::Button* sender) {
    auto* button = dynamic_cast<RecordButton*>(sender);
    if (button != nullptr) SelectRecord(button, button->slot);
}

void RecordUnit::Draw() {
    if (background == nullptr || background->GetWidth() <= 0 || background->GetHeight() <= 0) return;
    background->Draw(0, 0, double(qel::GetCanvasWidth()) / background->GetWidth(),
                     double(qel::GetCanvasHeight()) / background->GetHeight());
}

void RecordUnit::DrawTop() {
    const qel::RectScope& r = thumbnail_rect;
    qel::UnbindAllTextures();
    qel::SetBlendFunc(GL_ONE, GL_ONE);
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    glRectf(r.Left - 2, r.Top - 2, r.Left + r.Width + 2, r.Top + r.Height + 2);
    qel::KPT* picture = current_thumbnail.Get();
    // A 0 x 0 picture draws nothing.
    if (picture == nullptr || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return;
    picture->Draw(r.Left, r.Top, r.Width / picture->GetWidth(), r.Height / picture->GetHeight());
}

}  // namespace avg

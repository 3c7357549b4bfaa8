/*
 * Builds the shortcut screen from a data script. The constructor binds the script command ShortCut
 * to this screen and runs the script, and each call appends a ShortCutData to entries, masked when
 * its flags are not all set. Every entry then becomes a numbered ShortCutButton row in the scroll
 * box that keeps a pointer to its entry; rows without a jump function are faint and have no click
 * handler. Focusing a row runs ShowShortCutInfo. Clicking one runs OnJump, which loads a GameUnit
 * on ShortCutGoto, resumes it at the entry's function and hands it to the flow control as the
 * successor.
 */
#include "game/screens/ShortCutForm.h"

#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/KPT.h"
#include "engine/graphics/TileFont.h"
#include "engine/gui/Label.h"
#include "engine/gui/ScrollBox.h"
#include "engine/script/VexaEngine.h"
#include "game/screens/Ending.h"
#include "game/screens/KSForm.h"
#include "game/screens/ScreenDrawing.h"
#include "game/screens/ScreenSound.h"
#include "game/story/GameUnit.h"
#include "game/story/MessageSkin.h"
#include "game/story/Music.h"
#include "game/story/PictureLoaders.h"
#include "game/story/ScriptFile.h"
#include "game/story/SoundEffect.h"
#include "game/story/SystemFlag.h"

namespace avg {

namespace {

// Alpha given to rows whose entry has no jump function, so they read as unavailable.
constexpr float kFaintAlpha = 0.25f;

// A null text pointer becomes an empty literal, so callers never pass null on.
const char16_t* OrEmpty(const qel::String& text) { return text.GetText() != nullptr ? text.GetText() : u""; }

// True when every name of the comma-separated list is a set system flag; an empty list is.
// Names are taken as they stand, spaces included, and the check stops at the first unset one.
bool AllFlagsSet(const char16_t* flags) {
    if (flags == nullptr || flags[0] == 0) return true;
    const char16_t* start = flags;
    for (;;) {
        const char16_t* end = start;
        while (*end != 0 && *end != u',') ++end;
        // The name spans start up to the comma or terminator; for "A,B" the first pass reads "A"
        // with end on the comma, and the second reads "B" and returns at the terminator.
        const qel::String name(start, int(end - start));
        // A flag value below 1 counts as unset.
        if (GetSystemFlag(OrEmpty(name)) < 1) return false;
        if (*end == 0) return true;
        start = end + 1;
    }
}

}  // namespace

ShortCutButton::ShortCutButton(int32_t left, int32_t top, int32_t width, const char16_t* title, ShortCutData* data,
                               qel::MethodBinding<void(RecordButton* button)> on_focus)
    : RecordButton(left, top, width, title, u"", on_focus), entry(data) {}

ShortCutButton::~ShortCutButton() = default;

ShortCutForm::ShortCutForm() : KSScrollBoxFlow(u"ShortCur.TEX") {
    background = LoadKPT(u"System\\RecordBackground.KPT");
    hint_form = AddHintForm(*this);
    title_label = AddHintLabel(hint_form, 0, u"");
    description_label = AddHintLabel(hint_form, 1, u"");
    thumbnail_rect = HintThumbnailRect(*hint_form);

    // The script must run before the rows are built, because its ShortCut calls fill entries,
    // which the loop below reads.
    engine.reset(qel::CreateVexaEngine());
    if (engine == nullptr || !BindCommands(*engine, this)) {
        qel::LogError(u"数据脚本<%s>的命令无法绑定", u"ShortCut.CPP");
    } else {
        // A missing script leaves the list empty.
        RunScriptFile(*engine, u"ShortCut.CPP");
    }

    // Row pitch is 1.1 font heights; with a 20-pixel font the third row (i = 2) sits at y = 44.
    // Without a menu font every row sits at 0.
    const float f = MenuFont != nullptr ? float(MenuFont->GetCharHeight()) : 0.0f;
    for (int32_t i = 0; i < entries.GetCount(); ++i) {
        ShortCutData* entry = entries.GetObject(i);
        qel::String text;
        // Rows are numbered from 01 in script order, so the third entry titled X reads "03.X".
        text.Format(u"%02d.%s", i + 1, entry->title);
        auto* row = new ShortCutButton(0, int32_t(float(i) * f * 1.1f), int32_t(scroll_box->GetWidth() - 16),
                                       OrEmpty(text), entry,
                                       qel::MethodBinding<void(RecordButton*)>::Bind<&ShortCutForm::ShowShortCutInfo>(this));
        // Masked entries have an empty jump function, so they end up here as well: faint, with no
        // click handler.
        if (entry->jump_function.IsEmpty()) {
            row->Alpha = kFaintAlpha;
        } else {
            row->OnClick = qel::MethodBinding<void(qel::gui::Button*)>::Bind<&ShortCutForm::OnJump>(this);
        }
        scroll_box->Add(row);
        rows.push_back(row);
    }
    // The selection chain runs from this form to back_form and then to the scroll box, so keys
    // reach the rows.
    objects.SetSelectObject(back_form);
    back_form->SetSelectObject(scroll_box);
    if (!rows.empty()) rows.front()->Focus = true;
}

ShortCutForm::~ShortCutForm() = default;

// Called by the script once per entry; null arguments become empty strings.
void ShortCutForm::ShortCut(const char16_t* flags, const char16_t* title, const char16_t* description,
                            const char16_t* jump, const char16_t* picture) {
    auto* entry = new ShortCutData;
    entry->title = qel::String(title != nullptr ? title : u"");
    entry->description = qel::String(description != nullptr ? description : u"");
    entry->picture = qel::String(picture != nullptr ? picture : u"");
    // The picture is kept even for a masked entry; only the title, description and jump are
    // affected.
    if (AllFlagsSet(flags)) {
        entry->jump_function = qel::String(jump != nullptr ? jump : u"");
    } else {
        entry->title = MaskText(entry->title);
        entry->description.Clear();
    }
    // Add order is script order, which is the row order built by the constructor.
    entries.Add(entry);
}

bool ShortCutForm::BindCommands(qel::VexaVM& engine, ShortCutForm* screen) {
    return engine.MapMemberFunction(u"void ShortCut(string,string,string,string,string)", screen,
                                    &ShortCutForm::ShortCut);
}

void ShortCutForm::ShowShortCutInfo(RecordButton* button) {
    // A row of another type, or one without an entry, only drops the preview; the labels keep
    // their last text.
    auto* row = dynamic_cast<ShortCutButton*>(button);
    if (row == nullptr || row->entry == nullptr) {
        preview.reset();
        return;
    }
    title_label->Text = row->entry->title;
    description_label->Text = row->entry->description;
    // The old picture goes first, so that one preview at most is alive.
    preview.reset();
    // A picture "P01" loads "ShortCut\P01.KPT".
    const qel::String name = qel::String(u"ShortCut\\") + row->entry->picture + u".KPT";
    preview = LoadKPT(OrEmpty(name));
}

void ShortCutForm::OnJump(qel::gui::Button* button) {
    if (jump_unit != nullptr) return;
    auto* row = dynamic_cast<ShortCutButton*>(button);
    if (row == nullptr || row->entry == nullptr || row->entry->jump_function.IsEmpty()) return;
    // Copied: the row and its entry die with the screen.
    const qel::String function = row->entry->jump_function;
    auto unit = std::make_unique<GameUnit>();
    if (!unit->LoadGameScript(qel::String(u"ShortCutGoto"))) {
        // Nothing could run: the unit would end the game at once. The player stays here.
        PlayScreenSound(SystemSoundLoadFailed);
        return;
    }
    // Music stops and the engine is cleared only after the load succeeded, so a failed load leaves
    // the screen as it was.
    StopMusic();
    if (engine != nullptr) engine->Clear();
    // Released from the unique_ptr only once the unit is certain to be handed on; jump_unit also
    // blocks a second click.
    jump_unit = unit.release();
    jump_unit->ResumeAt(function);
    // The flow control deletes this screen and every caller at its next state step.
    if (next_object != nullptr && next_object != jump_unit) delete next_object;
    next_object = jump_unit;
    flow_state = fosClearReplace;
}

void ShortCutForm::Draw() { DrawPictureOverCanvas(background.get()); }

void ShortCutForm::DrawTop() { DrawFramedThumbnail(thumbnail_rect, preview.get()); }

}  // namespace avg

/*
 * Builds three extras screens, each once, in its constructor. Ending and ClearList each run
 * "Ending.CPP" in a fresh script engine with SetEnd bound to themselves. Ending adds one list row
 * per call, showing the titles of reached endings and masking the others. ClearList only counts
 * calls and reached flags, then lays out seven label rows of reached-over-total figures from those
 * counters, the chapter table, the message history and the seen-content counters. SceneTitle walks
 * the chapter table directly, listing seen chapters with their read counts.
 */
#include "game/screens/Ending.h"

#include <memory>

#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/KPT.h"
#include "engine/graphics/TileFont.h"
#include "engine/graphics/Texture2D.h"
#include "engine/gui/Label.h"
#include "engine/gui/ScrollBox.h"
#include "engine/script/VexaEngine.h"
#include "game/screens/KSButton.h"
#include "game/screens/KSForm.h"
#include "game/screens/ScreenDrawing.h"
#include "game/story/ChapterTable.h"
#include "game/story/GameData.h"
#include "game/story/MessageSkin.h"
#include "game/story/MsgHistory.h"
#include "game/story/Music.h"
#include "game/story/PictureLoaders.h"
#include "game/story/ScriptFile.h"
#include "game/story/SystemFlag.h"

namespace avg {
namespace {

constexpr float kFaintAlpha = 0.25f;
// The choice row's total is a fixed figure, whatever the number of choices the story holds.
constexpr int32_t kChoiceTotal = 124;

// Without a menu font the row height is 0, so every list row stacks at y = 0.
int32_t MenuHeight() { return MenuFont != nullptr ? MenuFont->GetCharHeight() : 0; }

std::unique_ptr<qel::KPT> LoadListBackground() { return LoadKPT(u"System\\ListBackground.KPT"); }

template <class Screen>
bool BindSetEnd(qel::VexaVM& engine, Screen* screen) {
    // One template serves both screens, which share the SetEnd signature.
    return engine.MapMemberFunction(u"void SetEnd(string,string)", screen, &Screen::SetEnd);
}

// Runs "Ending.CPP" in an engine of its own with "void SetEnd(string,string)" bound to the screen.
template <class Screen>
void RunEndingScript(Screen* screen) {
    // The engine is freed when this function returns, so the script's SetEnd calls happen inside
    // RunScriptFile, during the screen's constructor.
    std::unique_ptr<qel::VexaVM> engine(qel::CreateVexaEngine());
    if (engine == nullptr || !BindEndingCommands(*engine, screen)) {
        // A failed engine or binding only logs; the screen then opens with no ending rows and zero
        // counts.
        qel::LogError(u"数据脚本<%s>的命令无法绑定", u"Ending.CPP");
        return;
    }
    RunScriptFile(*engine, u"Ending.CPP");
}

// A row of a list screen; the first row gets the focus.
KSListButton* AddListRow(qel::gui::ScrollBox* box, int32_t y, const qel::String& left, const qel::String& right, bool faint,
                bool first) {
    auto* row = new KSListButton(0, y, int32_t(box->GetWidth() - 16), left.GetText(), right.GetText());
    if (faint) row->Alpha = kFaintAlpha;
    box->Add(row);
    if (first) row->Focus = true;
    return row;
}

// Rows step by 1.1 menu-font heights, truncated: a 20-pixel font gives y = 0, 22, 44 and so on.
int32_t NextRowY(int32_t y) { return int32_t(float(y) + float(MenuHeight()) * 1.1f); }

qel::gui::Label* AddWhiteLabel(KSForm* form, float x, float y, const qel::String& text) {
    auto* label = new qel::gui::Label(x, y);
    label->font = MenuFont.get();
    label->theme[7] = qel::Color4f(1, 1, 1, 1);
    label->Text = text;
    form->Add(label);
    return label;
}

}  // namespace

bool BindEndingCommands(qel::VexaVM& engine, Ending* screen) { return BindSetEnd(engine, screen); }
bool BindEndingCommands(qel::VexaVM& engine, ClearList* screen) { return BindSetEnd(engine, screen); }

qel::String MaskText(const qel::String& text) {
    qel::String mask;
    for (int32_t i = 0; i < text.GetLength(); ++i) mask.Append(u"?", 1);
    return mask;
}

qel::String RemoveLineMarks(const qel::String& text) {
    qel::String result;
    const char16_t* units = text.GetText();
    const int32_t length = text.GetLength();
    for (int32_t i = 0; i < length; ++i) {
        // Only a "%" directly followed by "N" is dropped, together with the "N": "A%NB" gives
        // "AB", while "100%" or "%n" stays.
        if (units[i] == u'%' && i + 1 < length && units[i + 1] == u'N') {
            ++i;
            continue;
        }
        result.Append(units + i, 1);
    }
    return result;
}

Ending::Ending() : KSScrollBoxFlow(u"Ending.TEX"), background_(LoadListBackground()) { RunEndingScript(this); }

Ending::~Ending() = default;

void Ending::Draw() { DrawPictureOverCanvas(background_.get()); }

void Ending::SetEnd(const char16_t* flag, const char16_t* title) {
    const qel::String name(title);
    const bool reached = GetSystemFlag(flag) != 0;
    ++row_count;
    qel::String text;
    if (reached) {
        // Example: the third ending, if reached, reads "03.Title"; if not, it reads "03." followed
        // by one "?" per unit of the title.
        text.Format(u"%02d.%s", row_count, name);
    } else {
        text.Format(u"%02d.", row_count);
        text += MaskText(name);
    }
    // Line marks are removed after masking, so in an unreached title each "%N" is already two "?"
    // and stays. Unreached rows are drawn at kFaintAlpha, and the first row takes the focus.
    rows.push_back(AddListRow(scroll_box, next_y_, RemoveLineMarks(text), qel::String(), !reached, row_count == 1));
    next_y_ = NextRowY(next_y_);
}

ClearList::ClearList() : KSTitleFlow(u"ClearList.TEX"), background_(LoadListBackground()) {
    // The script runs first, so ending_count and reached_count are complete before the end row is
    // formatted below.
    RunEndingScript(this);

    // Read and total messages over every chapter, in 64 bits: the counts come from files the
    // player can edit.
    int64_t read_sum = 0, total_sum = 0;
    bool every_record = true;
    for (int32_t i = 0; i < data::GetChapterCount(); ++i) {
        qel::String script, name;
        if (!data::GetChapterByIndex(i, script, name)) continue;
        int32_t read = 0, total = 0;
        if (history::ReadHistoryCounts(script, read, total)) {
            read_sum += read;
            total_sum += total;
        } else {
            // One chapter without readable counts turns the message total into "?"; its read count
            // is left out of the sum.
            every_record = false;
        }
    }

    qel::String value[RowCount];
    value[EndRow].Format(u"%d/%d", reached_count, ending_count);
    value[SceneRow].Format(u"%d/%d", CountSeenChapters(), data::GetChapterCount());
    value[SelectRow].Format(u"%d/%d", GetSelectCount(), kChoiceTotal);
    value[EventRow].Format(u"%d/%d", CountSeenCGs(), CountAllCGs());
    value[MusicRow].Format(u"%d/%d", CountSeenMusic(), GetMusicCount());
    value[MovieRow].Format(u"%d/%d", CountSeenMovies(), CountAllMovies());
    if (every_record) value[MessageRow].Format(u"%d/%d", read_sum, total_sum);
    else value[MessageRow].Format(u"%d/?", read_sum);

    static const char16_t* const kRowNames[RowCount] = {u"EndPos",   u"ScenePos", u"SelectPos", u"EventPos",
                                                        u"MusicPos", u"MoviePos", u"MsgPos"};
    const int32_t f = MenuHeight();
    const int32_t title_height = title_texture != nullptr ? title_texture->GetHeight() : 0;
    // Example with a 20-pixel font: rows are 50 high with 15-pixel margins, and their tops sit 60
    // apart, starting 16 below the title texture.
    const int32_t row_height = int32_t(float(f) * 2.5f);
    const int32_t m = (row_height - f) / 2;
    const int32_t width = qel::GetCanvasWidth() - 32;
    for (int32_t k = 0; k < RowCount; ++k) {
        auto* row = new KSForm(16, title_height + 16 + k * 3 * f, width, row_height);
        objects.Add(row);
        rows[k] = row;
        names[k] = AddWhiteLabel(row, float(m), float(m), qel::String(GetSystemText(kRowNames[k])));
        values[k] = AddWhiteLabel(row, 0, float(m), value[k]);
        // Right-aligns the value, m pixels in from the row's right edge.
        values[k]->Left = float(width - m) - values[k]->GetWidth();
    }
}

ClearList::~ClearList() = default;

void ClearList::Draw() { DrawPictureOverCanvas(background_.get()); }

// The title is unused here; only the count and the flag matter.
void ClearList::SetEnd(const char16_t* flag, const char16_t*) {
    ++ending_count;
    if (GetSystemFlag(flag) != 0) ++reached_count;
}

SceneTitle::SceneTitle() : KSScrollBoxFlow(u"SceneTitle.TEX"), background_(LoadListBackground()) {
    int32_t y = 0;
    for (int32_t i = 0; i < data::GetChapterCount(); ++i) {
        qel::String script, name;
        if (!data::GetChapterByIndex(i, script, name)) continue;
        qel::String left, right;
        const bool seen = IsChapterSeen(script.GetText());
        if (seen) {
            // Numbers come from the table index, so skipped chapters leave gaps: the list may jump
            // from 002 to 004.
            left.Format(u"%03d.%s", i + 1, name);
            int32_t read = 0, total = 0;
            if (history::ReadHistoryCounts(script, read, total)) {
                // The total is the player's file; without a positive one there is no percentage.
                right.Format(u"%d/%d", read, total);
                // Example: 50 of 200 read gives "50/200 ( 25.00%)", the width 6 padding the
                // percentage.
                if (total > 0) right.AppendFormat(u" (%6.2f%%)", double(read) / double(total) * 100.0);
            }
        } else {
            left.Format(u"%03d.", i + 1);
            left += MaskText(name);
        }
        // Only index 0 takes the focus, so when chapter 0 is skipped no row starts focused.
        rows.push_back(AddListRow(scroll_box, y, left, right, !seen, i == 0));
        y = NextRowY(y);
    }
}

SceneTitle::~SceneTitle() = default;

void SceneTitle::Draw() { DrawPictureOverCanvas(background_.get()); }

}  // namespace avg

/*
 * Turns the script's choice commands into buttons on screen. SELECT names the result variable and
 * the option count and clears any earlier choice; each SELDT adds one option text (empty when its
 * condition is zero) and a key built from the script position. When the count is reached,
 * OpenChoice pauses the engine, builds a button for each shown option and asks for a quick save. A
 * click writes the option's SELDT index into the result variable, marks its key as chosen, closes
 * the buttons and resumes the story, where SWITCH and CaseGoto jump on that value. The open choice
 * can be written into a save tree and rebuilt from it.
 */
#include "game/story/SelectUnit.h"

#include <algorithm>

#include "engine/app/StillFrames.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/TDFNode.h"
#include "engine/graphics/TileFont.h"
#include "engine/gui/Button.h"
#include "engine/script/VexaVM.h"
#include "game/screens/ScreenSound.h"
#include "game/screens/VT3Button.h"
#include "game/story/Config.h"
#include "game/story/GameStateControl.h"
#include "game/story/GameValue.h"
#include "game/story/MessageSkin.h"
#include "game/story/SoundEffect.h"
#include "game/story/SystemFlag.h"

namespace avg {
namespace {

constexpr const char16_t* kChoiceNode = u"选择项";
constexpr const char16_t* kTextsNode = u"选项";
constexpr const char16_t* kKeysNode = u"旗标";
constexpr const char16_t* kResultNode = u"结果";
// The band reaches this far above and below the buttons.
constexpr float kBandReach = 12;

}  // namespace

// The four commands are bound only when there is an engine; a unit made without one never receives
// a SELECT, so it never opens a choice.
SelectUnit::SelectUnit(GameStateControl* control, GameValue* values, qel::VexaVM* vm)
    : control(control), values(values), vm(vm), band_color(0.075f, 0.137f, 0.255f, 1.0f) {
    name = u"SelectUnit";
    band_color.Clamp();
    if (vm == nullptr) return;
    vm->MapMemberFunction(u"void SELECT(string,int)", this, &SelectUnit::SELECT);
    vm->MapMemberFunction(u"void SELDT(string,string)", this, &SelectUnit::SELDT);
    vm->MapMemberFunction(u"void SWITCH(string,int)", this, &SelectUnit::SWITCH);
    vm->MapMemberFunction(u"void CaseGoto(int,string)", this, &SelectUnit::CaseGoto);
}

SelectUnit::~SelectUnit() {
    // The container deletes the buttons; the list only names them.
    buttons.Clear();
}

// Null for an index outside the list, so callers can probe past the end.
VT3Button* SelectUnit::GetButton(int32_t index) const {
    return index >= 0 && index < buttons.GetCount() ? *buttons.GetItem(index) : nullptr;
}

// The button is dropped from the list before the base unlinks it, so the list never names an
// object the container no longer holds; only the first match is removed.
bool SelectUnit::Unlink(qel::Object* object) {
    for (int32_t i = 0; i < buttons.GetCount(); ++i) {
        if (static_cast<qel::Object*>(*buttons.GetItem(i)) == object) {
            buttons.Delete(i);
            break;
        }
    }
    return ObjectControl::Unlink(object);
}

void SelectUnit::Clear() {
    buttons.Clear();
    ObjectControl::Clear();
}

void SelectUnit::UnlinkAll() {
    buttons.Clear();
    ObjectControl::UnlinkAll();
}

void SelectUnit::ClearLists() {
    option_texts.Clear();
    option_keys.Clear();
}

// OnClick is reset so that a button still queued for deletion cannot call ChooseOption after its
// choice has closed.
void SelectUnit::CloseButtons() {
    for (int32_t i = 0; i < buttons.GetCount(); ++i) {
        VT3Button* button = *buttons.GetItem(i);
        // Out of the draw, input, update and selection lists at once; deleted at the next update.
        button->Visible = false;
        button->SetEnabled(false);
        button->OnClick.Reset();
        button->DeleteLater();
    }
    buttons.Clear();
}

// A SELECT that comes while a choice is open closes it first, so the new options never mix with
// the old ones.
void SelectUnit::SELECT(const char16_t* variable, int32_t count) {
    expected_count = count;
    result_variable = variable;
    CloseButtons();
    ClearLists();
}

// Example: script "Main00" stopped in "main" at index 12 gives "main00:main:12". With no control
// and no engine it is "::0", so such options all share one key.
qel::String SelectUnit::MakeOptionKey() const {
    qel::String key;
    if (control != nullptr) key = control->script_name;
    qel::String function;
    int index = 0;
    if (vm != nullptr) vm->GetPosition(function, index);
    key += u":";
    key += function;
    key.AppendFormat(u":%d", index);
    key.MakeLower();
    return key;
}

// A hidden option keeps its slot as an empty text, so each option's index stays its SELDT
// position. The choice opens only when the count equals expected_count exactly; SELDTs past that
// count add options that never open.
void SelectUnit::SELDT(const char16_t* text, const char16_t* condition) {
    const bool shown = values != nullptr && values->GetOperandValue(condition) != 0;
    option_texts.Add(qel::String(shown ? text : u""));
    option_keys.Add(MakeOptionKey());
    if (option_texts.GetCount() == expected_count) OpenChoice();
}

// The count argument is ignored; SWITCH only names the variable that the following CaseGotos
// compare.
void SelectUnit::SWITCH(const char16_t* variable, int32_t) {
    result_variable = variable;
}

// A value that does not match returns silently; only a jump the engine refuses is logged.
void SelectUnit::CaseGoto(int32_t value, const char16_t* label) {
    if (values == nullptr || values->GetOperandValue(result_variable.GetText()) != value) return;
    // The engine is running this command: the jump moves the running frame, and the run goes on
    // from the label when the command returns. A resume here would run the story inside the
    // command, one run nested in another for each jump of a loop.
    if (vm != nullptr && vm->Goto(qel::String(label))) return;
    qel::LogError(u"跳转失败：<%d:%s>", value, label != nullptr ? label : u"");
}

// The scan stops at the first option with text. Buttons are built and the first one selected
// before the quick save is asked for.
void SelectUnit::OpenChoice() {
    bool any_shown = false;
    for (int32_t i = 0; i < option_texts.GetCount() && !any_shown; ++i)
        any_shown = !option_texts.GetItem(i)->IsEmpty();
    if (!any_shown) {
        // Nothing could be picked: the story goes on, and the CaseGotos after the choice match no
        // option's index.
        qel::LogInfo(u"选择项<%s>的选项全部被隐藏，不打开选择", result_variable);
        ClearLists();
        if (values != nullptr && !result_variable.IsEmpty()) values->StoreValue(result_variable.GetText(), -1);
        return;
    }
    if (vm != nullptr) vm->Pause();
    if (control != nullptr) control->SetState(gsSelect);
    PlayScreenSound(SystemSoundChoiceOpen);
    BuildChoiceButtons();
    if (buttons.GetCount() > 0) SetSelectObject(*buttons.GetItem(0));
    if (control != nullptr) control->QuickSave();
}

// Layout example: a character height of 24, a line gap of 8 and three shown options give y = 0,
// 32, 64, Height = 3*24 + 2*8 = 88, and Width = 48 plus the widest button. option_index keeps the
// SELDT index, not the button's position, so hidden options do not shift the result. An option
// whose key was chosen before is drawn at half alpha.
void SelectUnit::BuildChoiceButtons() {
    CloseButtons();
    Align = qel::vaCenter;
    qel::TileFont* font = LargeMessageFont.get();
    const int32_t h = font != nullptr ? font->GetCharHeight() : 0;
    const int32_t g = font != nullptr ? font->GetLineGap() : 0;
    int32_t y = 0;
    int32_t widest = 0;
    for (int32_t i = 0; i < option_texts.GetCount(); ++i) {
        const qel::String& text = *option_texts.GetItem(i);
        if (text.IsEmpty()) continue;
        auto* button = new VT3Button(font, 0, float(y), text.GetText(), SystemSoundChoiceHover);
        buttons.Add(button);
        widest = std::max(widest, int32_t(button->GetWidth()));
        button->option_index = i;
        button->OnClick = decltype(button->OnClick)::Bind<&SelectUnit::ChooseOption>(this);
        button->theme[2] = qel::Color4f(0, 0, 0, 1);
        const bool chosen = i < option_keys.GetCount() && IsSelectChosen(option_keys.GetItem(i)->GetText());
        button->theme[7] = qel::Color4f(1, 1, 1, chosen ? 0.5f : 1.0f);
        Add(button);
        y += h + g;
    }
    const int32_t n = buttons.GetCount();
    Height = float(n * h + g * (n - 1));
    Width = float(2 * h + widest);
    for (int32_t i = 0; i < n; ++i) CenterObjectX(*buttons.GetItem(i), -1);
}

// Clicks from anything but a button of the open choice are ignored. The lists are cleared before
// ResumeStory because the resumed script may SELECT again at once.
void SelectUnit::ChooseOption(qel::gui::Button* sender) {
    VT3Button* button = nullptr;
    for (int32_t i = 0; i < buttons.GetCount() && button == nullptr; ++i)
        if (static_cast<qel::gui::Button*>(*buttons.GetItem(i)) == sender) button = *buttons.GetItem(i);
    if (button == nullptr) return;  // not a button of the open choice
    const int32_t index = button->option_index;
    PlayScreenSound(SystemSoundChoiceChosen);
    if (index >= 0 && index < option_keys.GetCount()) AddChosenSelect(option_keys.GetItem(index)->GetText());
    if (values != nullptr) values->RSET(result_variable.GetText(), qel::String(index).GetText());
    CloseButtons();
    ClearLists();
    // The script may open the next choice at once; the clicked button is queued, not deleted.
    if (control != nullptr) control->ResumeStory(vm);
}

// The alpha is passed on to every button's theme, so the buttons fade with the band.
void SelectUnit::SetAlpha(float alpha) {
    Alpha = alpha;
    for (int32_t i = 0; i < buttons.GetCount(); ++i) (*buttons.GetItem(i))->theme.SetAlpha(alpha);
}

// The band's alpha is the configured graphics alpha times the unit's own. Example: a height of 88
// gives a band from -12 with a height of 112.
void SelectUnit::Draw() {
    if (buttons.GetCount() == 0) return;
    band_color.a = ConfigGlobals.graphics.alpha * Alpha;
    qel::RectScope band;
    band.Set(0, -kBandReach, GetWidth(), GetHeight() + 2 * kBandReach);
    DrawSelectBox(band, band_color, Alpha);
}

// The same band as Draw uses, placed at the unit's position; an empty rectangle when no choice is
// open.
qel::RectScope SelectUnit::GetBandArea() const {
    if (buttons.GetCount() == 0) return qel::RectScope(0, 0, 0, 0);
    return qel::RectScope(GetLeft(), GetTop() - kBandReach, GetWidth(), GetHeight() + 2 * kBandReach);
}

// Nothing is written when no option is collected. The result variable is saved too, so a rebuilt
// choice writes into the same variable.
void SelectUnit::SaveChoiceState(qel::TDFNode* node) {
    if (node == nullptr || option_texts.GetCount() == 0) return;
    qel::TDFNode* choice = node->AddChild(kChoiceNode);
    choice->SetDataObject(kTextsNode, &option_texts);
    choice->SetDataObject(kKeysNode, &option_keys);
    choice->SetString(kResultNode, result_variable);
}

// Texts and keys must both be read and have equal, non-zero counts; otherwise the lists are
// emptied and no choice opens. On success expected_count is set to the option count and OpenChoice
// runs again, which pauses the engine and asks for a quick save during the load.
bool SelectUnit::LoadChoiceState(const qel::TDFNode* node) {
    const qel::TDFNode* choice = node != nullptr ? node->FindChild(kChoiceNode) : nullptr;
    if (choice == nullptr) return false;
    CloseButtons();
    ClearLists();
    qel::String result;
    const bool read = choice->GetDataObject(kTextsNode, &option_texts) &&
                      choice->GetDataObject(kKeysNode, &option_keys) && choice->GetString(kResultNode, result);
    if (!read || option_texts.GetCount() == 0 || option_texts.GetCount() != option_keys.GetCount()) {
        qel::LogError(u"存档中的选择项数据不正确<%d:%d>，不恢复选择", option_texts.GetCount(), option_keys.GetCount());
        ClearLists();
        return false;
    }
    result_variable = result;
    expected_count = option_texts.GetCount();
    OpenChoice();
    return true;
}

// A button that has been closed is neither drawn nor updated, so these counts match only while
// every button of the open choice is live.
bool SelectUnit::IsStill() const {
    // The buttons of the open choice are all drawn and updated (a closed one is neither).
    return GetClassList(kDrawList)->GetCount() == buttons.GetCount() &&
           GetClassList(kUpdateList)->GetCount() == buttons.GetCount();
}

// True only when at least one object is drawn and every drawn object is a button of this choice.
bool SelectUnit::HasMovingParts() const {
    const qel::List<qel::Object*>& drawn = *GetClassList(kDrawList);
    if (drawn.GetCount() == 0) return false;
    for (int32_t i = 0; i < drawn.GetCount(); ++i)
        if (buttons.Find(dynamic_cast<VT3Button*>(*drawn.GetItem(i))) < 0) return false;
    return true;
}

// The first button's area replaces the one passed in; each later button widens it by a bounding
// box.
bool SelectUnit::GetMovingArea(qel::ClipRect* area) const {
    if (!HasMovingParts()) return false;
    const qel::List<qel::Object*>& drawn = *GetClassList(kDrawList);
    for (int32_t i = 0; i < drawn.GetCount(); ++i) {
        const auto* button = static_cast<const VT3Button*>(*drawn.GetItem(i));
        const qel::RectScope b = button->GetDrawBounds();
        const float left = b.Left, top = b.Top, right = b.GetRight(), bottom = b.GetBottom();
        // A pixel more on each side for the filtering of a position between pixels.
        const float x = GetLeft() + button->GetLeft(), y = GetTop() + button->GetTop();
        const qel::ClipRect reach = qel::PixelsCovering(x + left, y + top, x + right, y + bottom, 1);
        *area = i == 0 ? reach : qel::BoundingBox(*area, reach);
    }
    return true;
}

void SelectUnit::DrawObject() {
    // While the still layers are drawn apart, the band alone: DrawMovingParts adds the buttons.
    DrawPlaced(true, !(buttons_drawn_apart && qel::IsDrawingStillLayer()));
}

// The buttons are drawn here only while buttons_drawn_apart is set; otherwise DrawObject draws
// them with the band.
void SelectUnit::DrawMovingParts() {
    if (buttons_drawn_apart) DrawPlaced(false, true);
}

}  // namespace avg

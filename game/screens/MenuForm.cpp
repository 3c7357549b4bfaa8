/*
 * Builds the in-game menu: a fixed form holding a column of seven buttons, each bound to one
 * handler, and to its right a panel of labels for the route, chapter, music and reading progress.
 * The handlers never switch screens themselves. They either name a successor and a flow state
 * through OpenScreen, or set fosReturn, and the flow machinery acts on those fields after the
 * click. Draw darkens the canvas one step per frame up to a limit, and IsOwnDrawingAtRest reports
 * when that limit is reached. The file also fills and empties the story unit's screen-maker
 * entries.
 */
#include "game/screens/MenuForm.h"

#include <algorithm>

#include "engine/app/FlowControl.h"
#include "engine/app/GameApplication.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/TileFont.h"
#include "engine/gui/Label.h"
#include "game/screens/HistoryUnit.h"
#include "game/screens/KSForm.h"
#include "game/screens/RecordScreens.h"
#include "game/screens/ScreenDrawing.h"
#include "game/screens/ScreenSound.h"
#include "game/screens/StartMenu.h"
#include "game/screens/StartScreenMakers.h"
#include "game/screens/VT3Button.h"
#include "game/screens/VT3Select.h"
#include "game/story/ChapterTable.h"
#include "game/story/Config.h"
#include "game/story/GameData.h"
#include "game/story/GameDialogBox.h"
#include "game/story/GameScreenMakers.h"
#include "game/story/GameUnit.h"
#include "game/story/GameValue.h"
#include "game/story/MessageSkin.h"
#include "game/story/Music.h"
#include "game/story/SoundEffect.h"

namespace avg {

namespace {

// Each Draw adds 0.05 while the value is below 0.85, so from 0 it stops after about 17 frames;
// float sums of 0.05 need not land on 0.85 exactly, so one extra step may take it slightly past.
constexpr float kDarkeningStep = 0.05f;
constexpr float kDarkeningLimit = 0.85f;
// The buttons' caption colour (196, 217, 240).
constexpr float kCaptionColor[4] = {0.769f, 0.851f, 0.941f, 1.0f};
// Shown in place of a title while no music plays.
constexpr char16_t kNoMusic[] = u"───";

// A null text for a missing key becomes an empty String, so the concatenations below never see
// null.
qel::String SystemTextOrEmpty(const char16_t* key) {
    const char16_t* text = GetSystemText(key);
    return qel::String(text != nullptr ? text : u"");
}

// "<system text>: <value>".
qel::String PanelLine(const char16_t* key, const qel::String& value) {
    // A missing key still yields the ": value" part.
    return SystemTextOrEmpty(key) + u": " + value;
}

// Gives char16_t consumers an empty literal instead of null when a String holds no buffer.
const char16_t* OrEmpty(const qel::String& text) { return text.GetText() != nullptr ? text.GetText() : u""; }

}  // namespace

// For example, read 3 of total 8 gives "3/8(37.50%)". A total of 0 or less returns before the
// division, and AddPanel then adds no progress label.
qel::String FormatReadingProgress(int32_t read, int32_t total) {
    qel::String text;
    if (total <= 0) return text;
    text.Format(u"%d/%d(%.2f%%)", read, total, double(read) / double(total) * 100.0);
    return text;
}

// AddButtons must run before AddPanel, because the panel's x is taken from the form width that
// AddButtons sets. Without MenuFont the character height is 0.
MenuForm::MenuForm(GameUnit* unit) : KSFormFlow(nullptr, -1, -1), game_unit(unit) {
    back_form->Movable = false;
    const int32_t char_height = MenuFont != nullptr ? MenuFont->GetCharHeight() : 0;
    AddButtons(char_height);
    AddPanel(char_height);
}

MenuForm::~MenuForm() = default;

void MenuForm::AddButtons(int32_t char_height) {
    using Click = decltype(VT3Button::OnClick);
    // In the column's order, as ButtonIndex counts.
    static constexpr const char16_t* kKeys[kButtonCount] = {u"MessageLog", u"SaveRecord", u"LoadRecord", u"AutoPlay",
                                                            u"Option",     u"MainMenu",   u"Return"};
    // Row pitch is 1.1 character heights, truncated. For a height of 20, a is 22 and button i sits
    // at y = 22i + 16.
    const int32_t a = int32_t(float(char_height) * 1.1f);
    for (int i = 0; i < kButtonCount; ++i) {
        const qel::String caption = SystemTextOrEmpty(kKeys[i]);
        auto* button = new VT3Button(MenuFont.get(), float(char_height), float(i * a + 16), OrEmpty(caption),
                                     SystemSoundHover);
        // Entry 7 takes the caption colour, and entry 2 is made fully transparent.
        button->theme[7] = qel::Color4f(kCaptionColor[0], kCaptionColor[1], kCaptionColor[2], kCaptionColor[3]);
        button->theme[2].a = 0.0f;
        back_form->Add(button);
        buttons[i] = button;
    }
    // The bindings index by ButtonIndex, so the order of kKeys must match the enum.
    buttons[HistoryButton]->OnClick = Click::Bind<&MenuForm::OpenHistory>(this);
    buttons[SaveButton]->OnClick = Click::Bind<&MenuForm::OpenSave>(this);
    buttons[LoadButton]->OnClick = Click::Bind<&MenuForm::OpenLoad>(this);
    buttons[AutoPlayButton]->OnClick = Click::Bind<&MenuForm::ToggleAutoPlay>(this);
    buttons[ConfigButton]->OnClick = Click::Bind<&MenuForm::OpenConfig>(this);
    buttons[TitleButton]->OnClick = Click::Bind<&MenuForm::AskReturnToTitle>(this);
    buttons[ReturnButton]->OnClick = Click::Bind<&MenuForm::CloseMenu>(this);
    buttons[HistoryButton]->SetFocus(true);
    // The height is six pitches down to the last button, plus that button's height, plus 16 above
    // and 16 below. For a height of 20 that gives 6·22 + 20 + 32 = 184, and a width of 120.
    back_form->Height = float(6 * a + char_height + 32);
    back_form->Width = float(6 * char_height);
    // Each row spans the column between the two cursor places, however short its caption: the
    // pointer anywhere on the highlighted row takes that button, and the click with it.
    const float row_width = back_form->GetWidth() - float(2 * char_height);
    // With a width of 120 and a height of 20, every row is at least 80 wide; a longer caption
    // keeps its own width.
    for (VT3Button* button : buttons) button->Width = std::max(button->GetWidth(), row_width);
}

qel::gui::Label* MenuForm::AddPanelLabel(float x, float y, const qel::String& text) {
    auto* label = new qel::gui::Label(x, y);
    label->font = MenuFont.get();
    label->theme[7] = qel::Color4f(1, 1, 1, 1);
    label->Text = OrEmpty(text);
    // Added to the flow's objects, not to the back form.
    objects.Add(label);
    return label;
}

void MenuForm::AddPanel(int32_t char_height) {
    // The panel starts 32 pixels past the form's width, truncated to a whole pixel.
    const float x = float(int32_t(back_form->GetWidth() + 32));
    const float top = back_form->GetTop();
    const float f = float(char_height);

    // A called script without a chapter of its own shows its caller's.
    qel::String route;
    qel::String chapter;
    // Without a unit, route and chapter stay empty and the lines read "<text>: ".
    if (game_unit != nullptr) {
        const qel::String script = game_unit->GetChapterScript();
        data::GetChapterRoute(script, route);
        data::GetChapterName(script, chapter);
    }
    // Lines are two character heights apart: route at top, then chapter, music and progress at +2,
    // +4 and +6 heights.
    route_label = AddPanelLabel(x, top, PanelLine(u"Route", route));
    chapter_label = AddPanelLabel(x, top + 2 * f, PanelLine(u"ChapterName", chapter));

    const char16_t* title = GetCurrentMusicTitle();
    music_label = AddPanelLabel(x, top + 4 * f, PanelLine(u"BGM", qel::String(title != nullptr ? title : kNoMusic)));

    int32_t read = 0;
    int32_t total = 0;
    // Without a dialog box the counts stay 0, so no progress label is made and progress_label
    // stays null.
    if (game_unit != nullptr && game_unit->dialog_box != nullptr) game_unit->dialog_box->GetMessageCounts(read, total);
    if (total > 0) progress_label = AddPanelLabel(x, top + 6 * f, PanelLine(u"MsgPos", FormatReadingProgress(read, total)));
}

void MenuForm::OpenScreen(qel::FlowObject* screen, int flow) {
    // A successor named by an earlier click and not yet taken is deleted, so two clicks in one
    // frame do not leak it. The same pointer is kept rather than deleted.
    if (next_object != nullptr && next_object != screen) delete next_object;
    next_object = screen;
    flow_state = flow;
}

void MenuForm::OpenHistory(qel::gui::Button*) {
    // Without a dialog box there is no message log to show, so the click does nothing.
    if (game_unit == nullptr || game_unit->dialog_box == nullptr) return;
    OpenScreen(new HistoryUnit(&game_unit->dialog_box->message_log), fosCallOverlay);
}

void MenuForm::OpenSave(qel::gui::Button*) {
    OpenScreen(new SaveRecordUnit(game_unit, 1, 100), fosCallOverlay);
}

void MenuForm::OpenLoad(qel::gui::Button*) { OpenScreen(new LoadRecordUnit(1, 100), fosCallOverlay); }

void MenuForm::ToggleAutoPlay(qel::gui::Button*) {
    // The toggle also closes the menu, so the story resumes at once with the new setting.
    flow_state = fosReturn;
    ConfigGlobals.audio.auto_continue = !ConfigGlobals.audio.auto_continue;
}

// The settings screen comes from the title screen's table: a call state needs a successor, so
// without one the menu stays as it is.
void MenuForm::OpenConfig(qel::gui::Button*) {
    // settings is a callable that may be empty; then no screen is made.
    qel::FlowObject* screen = StartScreens.settings ? StartScreens.settings() : nullptr;
    if (screen != nullptr) OpenScreen(screen, fosCallOverlay);
}

void MenuForm::AskReturnToTitle(qel::gui::Button*) {
    const qel::String question = SystemTextOrEmpty(u"IsReMainMenu");
    const qel::String yes = SystemTextOrEmpty(u"ReturnMainMenu");
    const qel::String no = SystemTextOrEmpty(u"ReturnGame");
    auto* select = new VT3Select(OrEmpty(question), OrEmpty(yes), OrEmpty(no));
    select->OnResult = decltype(select->OnResult)::Bind<&MenuForm::ReturnToTitle>(this);
    OpenScreen(select, fosCallOverlay);
}

void MenuForm::CloseMenu(qel::gui::Button*) { flow_state = fosReturn; }

void MenuForm::ReturnToTitle(bool yes) {
    if (!yes) return;
    // The menu's own flow_control wins over the application's. With neither, an error is logged
    // and the menu stays open.
    qel::FlowControl* control = flow_control != nullptr ? flow_control : qel::GetFlowControl();
    if (control == nullptr) {
        qel::LogError(u"没有流程控制，无法返回标题画面");
        return;
    }
    StopSoundEffect(0);
    StopSoundEffect(1);
    // The story's variables are cleared so that the title screen starts without them.
    if (game_unit != nullptr && game_unit->game_value != nullptr) game_unit->game_value->Clear();
    // The question is the active object: its return is replaced by the clearing hand-over, which
    // deletes it, this menu and the story beneath, top first.
    control->ClearAndReplaceObject(new StartMenu);
}

// Written as the negation of Draw's step condition, so it is true exactly when Draw stops
// stepping.
bool MenuForm::IsOwnDrawingAtRest() const { return !(darkening_ < kDarkeningLimit); }

void MenuForm::Draw() {
    // Darkest at the top, untouched at the bottom.
    DarkenCanvas(darkening_, 0.0f);
    // Draws first, then steps, so the first frame uses a darkening of 0.
    if (darkening_ < kDarkeningLimit) darkening_ += kDarkeningStep;
}

// ---- the story unit's screens -------------------------------------------------------------------

void InstallGameScreens() {
    ScreenMakers.menu_form = [](GameUnit* unit) { return static_cast<qel::FlowObject*>(new MenuForm(unit)); };
    ScreenMakers.history_unit = [](GameDialogBox* box) {
        // A null dialog box yields no history screen.
        return box != nullptr ? static_cast<qel::FlowObject*>(new HistoryUnit(&box->message_log)) : nullptr;
    };
    ScreenMakers.pop_form = [](const qel::String& text, const qel::String& button) {
        return static_cast<qel::FlowObject*>(new PopForm(OrEmpty(text), OrEmpty(button)));
    };
}

void RemoveGameScreens() {
    // Null entries leave the story unit without these screens until InstallGameScreens runs again.
    ScreenMakers.menu_form = nullptr;
    ScreenMakers.history_unit = nullptr;
    ScreenMakers.pop_form = nullptr;
}

}  // namespace avg

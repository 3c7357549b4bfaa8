#pragma once
// The in-game menu: opened over the running story by Esc, it darkens the scene from the top, shows
// a framed column of seven text buttons at the top left (the message log, save, load, automatic
// play, the settings, the return to the title, back to the game) and beside it the current
// route, chapter, music and reading progress. It ends with flow state 4; the screens it opens
// return to it. Main thread only, with the context current.
#include <cstdint>

#include "engine/core/String.h"
#include "game/screens/KSFlowObject.h"

namespace qel {
class FlowControl;
namespace gui {
class Button;
class Label;
}  // namespace gui
}  // namespace qel

namespace avg {

class GameUnit;
class VT3Button;

class MenuForm : public KSFormFlow {
public:
    enum ButtonIndex { HistoryButton, SaveButton, LoadButton, AutoPlayButton, ConfigButton, TitleButton, ReturnButton };
    static constexpr int kButtonCount = 7;

    // unit is not owned; it lies stacked under the menu while the menu is open.
    explicit MenuForm(GameUnit* unit);
    ~MenuForm() override;

    // Under the buttons: the scene multiplied by a gradient, darkest at the top, that deepens a
    // little each frame.
    void Draw() override;
    // Once the darkening has reached its limit.
    bool IsOwnDrawingAtRest() const override;

    // The buttons' click closures.
    void OpenHistory(qel::gui::Button* sender);
    void OpenSave(qel::gui::Button* sender);
    void OpenLoad(qel::gui::Button* sender);
    void ToggleAutoPlay(qel::gui::Button* sender);
    void OpenConfig(qel::gui::Button* sender);
    void AskReturnToTitle(qel::gui::Button* sender);
    void CloseMenu(qel::gui::Button* sender);
    // The answer to the return question. Yes: both sound-effect channels stop, the story's
    // variables are cleared, and the flow control empties its stack and puts the title screen in
    // place of the active object (the question, which has just set its own return).
    void ReturnToTitle(bool yes);

    float GetDarkening() const { return darkening_; }

    GameUnit* game_unit = nullptr;
    VT3Button* buttons[kButtonCount] = {};
    // The panel, in the flow's objects; the progress label is null without messages to count.
    qel::gui::Label* route_label = nullptr;
    qel::gui::Label* chapter_label = nullptr;
    qel::gui::Label* music_label = nullptr;
    qel::gui::Label* progress_label = nullptr;
    // The flow control the title return clears; null: the application's.
    qel::FlowControl* flow_control = nullptr;

private:
    void AddButtons(int32_t char_height);
    void AddPanel(int32_t char_height);
    qel::gui::Label* AddPanelLabel(float x, float y, const qel::String& text);
    // Names the successor and the flow state; a different successor held before is deleted.
    void OpenScreen(qel::FlowObject* screen, int flow);

    float darkening_ = 0;
};

// The "MsgPos" figures: "read/total(percent%)" with two decimals; empty for a total of 0 or less.
qel::String FormatReadingProgress(int32_t read, int32_t total);

// Fills the story unit's menu and history entries and its pop-up entry; Remove empties them.
void InstallGameScreens();
void RemoveGameScreens();

}  // namespace avg

#pragma once
// The story's choices. A script declares the result variable and the number of options (SELECT),
// then each option with its text and a condition (SELDT); after the last one the story pauses and
// the shown options appear as a centred column of text buttons over a translucent band. The
// picked option's index goes into the result variable and the story goes on; the script branches
// with CaseGoto (also on any variable named by SWITCH). Options picked in any earlier play are
// drawn dimmed. The game unit adds the control to its objects after the message box and saves a
// pending choice with the game.
//
// The container owns the buttons; the button list only names those of the open choice. Closing a
// choice hides the buttons at once and deletes them at the container's next update, so a button
// whose click closed the choice lives until its handler has returned.
//
// The buttons of an open choice move by themselves (the focused one's cursor squares bob): while
// the game unit draws them apart from the still layers (buttons_drawn_apart), the still layers
// hold the band alone and DrawMovingParts draws the buttons over them. Main thread only.
#include <cstdint>

#include "engine/app/ObjectControl.h"
#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/List.h"
#include "engine/core/String.h"
#include "engine/core/StringList.h"

namespace qel {
class TDFNode;
class VexaVM;
namespace gui {
class Button;
}
}  // namespace qel

namespace avg {

class GameStateControl;
class GameValue;
class VT3Button;

class SelectUnit : public qel::ObjectControl {
public:
    // Binds SELECT, SELDT, SWITCH and CaseGoto on vm (none when vm is null).
    SelectUnit(GameStateControl* control, GameValue* values, qel::VexaVM* vm);
    ~SelectUnit() override;

    // The band under the buttons, while a choice is open.
    void Draw() override;
    // The band and the buttons; the band alone while the still layers are drawn apart
    // (qel::IsDrawingStillLayer) and buttons_drawn_apart is set.
    void DrawObject() override;
    // Nothing inside changes by itself but the buttons of the open choice: no other object is
    // drawn or updated.
    bool IsStill() const;
    // Buttons of the open choice are drawn (the focused one's cursors bob), and nothing else.
    bool HasMovingParts() const;
    // Where the buttons may draw while the cursors bob (each button with its highlight bar, its
    // caption and its shadow, and the cursor squares' whole way up and down), in the owner's
    // coordinates, not yet clipped (DrawMovingParts clips to the children's rectangle); false
    // when there are no moving parts.
    bool GetMovingArea(qel::ClipRect* area) const;
    // Where Draw puts the band, in the owner's coordinates (empty while no choice is open).
    qel::RectScope GetBandArea() const;
    // The buttons alone, as DrawObject places them, while buttons_drawn_apart is set.
    void DrawMovingParts();
    // Set by the owner once a frame, before the drawing: the buttons are drawn apart from the
    // still layers in this frame.
    bool buttons_drawn_apart = false;
    // A button that leaves the container (deleted, unlinked, cleared) leaves the choice too.
    bool Unlink(qel::Object* object) override;
    void Clear() override;
    void UnlinkAll() override;

    // The script commands.
    void SELECT(const char16_t* variable, int32_t count);
    void SELDT(const char16_t* text, const char16_t* condition);
    void SWITCH(const char16_t* variable, int32_t unused);
    void CaseGoto(int32_t value, const char16_t* label);

    // Pauses the story in the choice state with the shown options' buttons, the first one
    // selected, and takes a quick save. A choice whose options are all hidden does not open: the
    // lists are emptied and the result variable gets -1.
    void OpenChoice();
    // The click closure of every option button.
    void ChooseOption(qel::gui::Button* sender);
    void BuildChoiceButtons();
    // The window alpha, also of every button's colours.
    void SetAlpha(float alpha);

    // "选择项" under node while a choice is pending: the option texts, the option keys and the
    // result variable.
    void SaveChoiceState(qel::TDFNode* node);
    // Reads "选择项" under node and opens that choice again. A damaged node (lists of different
    // lengths, no result variable) is refused with a log line and leaves no choice pending.
    bool LoadChoiceState(const qel::TDFNode* node);

    bool IsChoiceOpen() const { return buttons.GetCount() > 0; }
    int32_t GetButtonCount() const { return buttons.GetCount(); }
    VT3Button* GetButton(int32_t index) const;
    const qel::StringList& GetOptionTexts() const { return option_texts; }
    const qel::StringList& GetOptionKeys() const { return option_keys; }
    const qel::String& GetResultVariable() const { return result_variable; }

protected:
    GameStateControl* control = nullptr;  // not owned
    GameValue* values = nullptr;          // not owned
    qel::VexaVM* vm = nullptr;            // not owned
    qel::Color4f band_color;
    int32_t expected_count = 0;
    qel::String result_variable;
    qel::List<VT3Button*> buttons;
    qel::StringList option_texts;
    qel::StringList option_keys;

private:
    // Hides every button of the choice, forgets it and queues it for deletion.
    void CloseButtons();
    void ClearLists();
    qel::String MakeOptionKey() const;
};

}  // namespace avg

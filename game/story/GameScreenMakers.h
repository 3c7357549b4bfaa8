#pragma once
// The screens the story unit opens: the start menu after the story's end, the pop-up message, the
// in-game menu and the history view. The unit reaches them only through this table, so it needs
// none of their headers; each screen fills its entry when the game starts. An empty entry opens
// nothing (the unit says what it does then). Main thread only.
#include <functional>

#include "engine/core/String.h"

namespace qel {
class FlowObject;
}

namespace avg {

class GameDialogBox;
class GameUnit;

struct GameScreenMakers {
    // The title screen that follows the story's end.
    std::function<qel::FlowObject*()> start_menu;
    // A pop-up with the text and one button with the caption.
    std::function<qel::FlowObject*(const qel::String& text, const qel::String& button)> pop_form;
    // The in-game menu of the unit.
    std::function<qel::FlowObject*(GameUnit* unit)> menu_form;
    // The history view over the box's message log.
    std::function<qel::FlowObject*(GameDialogBox* box)> history_unit;
};

// The one table; all entries empty until the screens fill them.
extern GameScreenMakers ScreenMakers;

}  // namespace avg

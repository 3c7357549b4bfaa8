#pragma once
// The choice control: a container of the option buttons of the open choice, drawn over the
// characters and under the message box. The unit empties it when the story advances. Main thread
// only.
#include "engine/app/ObjectControl.h"

namespace qel {
class VexaVM;
}

namespace avg {

class GameStateControl;
class GameValue;

class SelectUnit : public qel::ObjectControl {
public:
    SelectUnit(GameStateControl* control, GameValue* values, qel::VexaVM* vm);
    ~SelectUnit() override;

protected:
    GameStateControl* control = nullptr;  // not owned
    GameValue* values = nullptr;          // not owned
    qel::VexaVM* vm = nullptr;            // not owned
};

}  // namespace avg

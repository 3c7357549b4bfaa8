#pragma once
// The stage's background layer: the container of the background pictures, drawn first. It sets
// the unit's wait state for its timed commands through the state control and resumes the engine
// when they end. Main thread only.
#include "engine/app/ObjectControl.h"

namespace qel {
class VexaVM;
}

namespace avg {

class GameStateControl;

class BackManage : public qel::ObjectControl {
public:
    BackManage(GameStateControl* control, qel::VexaVM* vm);
    ~BackManage() override;

    // Removes every background picture at once.
    virtual void ClearBackgroundAll();

protected:
    GameStateControl* control = nullptr;  // not owned
    qel::VexaVM* vm = nullptr;            // not owned
};

}  // namespace avg

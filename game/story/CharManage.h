#pragma once
// The stage's character layer, drawn over the backgrounds. It sets the unit's wait state for its
// timed commands through the state control and resumes the engine when they end; the unit's
// automatic advance waits for voice_end_time. Main thread only.
#include "engine/app/base/VisualObject.h"

namespace qel {
class VexaVM;
}

namespace avg {

class GameStateControl;

class CharManage : public qel::VisualObject {
public:
    CharManage(GameStateControl* control, qel::VexaVM* vm);
    ~CharManage() override;

    // Removes every character at once.
    virtual void ClearCharacters();

    // The latest end (clock seconds) of a mouth animation started so far; 0 while nobody spoke.
    double voice_end_time = 0;

protected:
    GameStateControl* control = nullptr;  // not owned
    qel::VexaVM* vm = nullptr;            // not owned
};

}  // namespace avg

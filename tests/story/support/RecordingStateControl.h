#pragma once
// A state control for the stage managers' tests: it records every state it is given and every
// quick save, and owns a real engine (the one the managers pause and resume). Header-only.
#include <vector>

#include "engine/script/VexaEngine.h"
#include "game/story/GameStateControl.h"

namespace story_test {

class RecordingStateControl : public avg::GameStateControl {
public:
    RecordingStateControl() { vm = qel::CreateVexaEngine(); }

    void OnStateChange(avg::GameState value) override { states.push_back(value); }
    void QuickSave() override { ++quick_saves; }
    void Wait(float seconds) override { waits.push_back(seconds); }

    // Every state that SetState accepted, in order.
    std::vector<avg::GameState> states;
    int quick_saves = 0;
    std::vector<float> waits;  // every wait asked for, in seconds
};

}  // namespace story_test

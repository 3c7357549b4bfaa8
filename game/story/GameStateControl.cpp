/*
 * Binds State to GetState and SetState at construction, checks and stores each new state and
 * reports it to the subclass, and deletes the owned caller stack and engine on destruction.
 */
#include "game/story/GameStateControl.h"

#include "engine/core/LogFrontEnds.h"
#include "engine/script/VexaVM.h"

namespace avg {

GameStateControl::GameStateControl() {
    State.Bind<&GameStateControl::GetState, &GameStateControl::SetState>(this);
}

GameStateControl::~GameStateControl() {
    script_stack.Clear();
    delete vm;
    vm = nullptr;
}

void GameStateControl::SetState(GameState value) {
    // Relies on the enum's order: 1 through 11 pass, so gsNone (0) is refused.
    if (value < gsStartScript || value > gsReserved) {
        qel::LogInfo(u"不正常的游戏状态%d", static_cast<int>(value));
        return;
    }
    state = value;
    OnStateChange(value);
}

bool GameStateControl::ResumeStory(qel::VexaVM* engine) { return engine != nullptr && engine->Resume(nullptr); }

}  // namespace avg

#pragma once
// The story unit's wait state, seen from the stage managers. A command that takes time sets the
// state through State, pauses the engine and animates; when its animation ends the manager resumes
// the engine with no function name. The unit's per-frame step, chosen by the state, drives the
// message wait, the WAIT timer and the fade-out. The control owns the story's script engine and
// the stack of callers suspended by script-to-script calls. Main thread only.
#include <cstdint>

#include "engine/core/MemStream.h"
#include "engine/core/Property.h"
#include "engine/core/Stack.h"
#include "engine/core/String.h"

namespace qel {
class VexaVM;
}

namespace avg {

enum GameState : int32_t {
    gsNone = 0,             // a new control; no step runs
    gsStartScript = 1,      // run the script from its start (nothing sets it)
    gsBackground = 2,       // a timed background or filter command runs
    gsCharacter = 3,        // a timed character command runs
    gsMessage = 4,          // waiting after a message
    gsWindowHidden = 5,     // the player has hidden the message window
    gsMessageFixed = 6,     // waiting after a message the player cannot hide
    gsSelect = 7,           // a choice is open
    gsWait = 8,             // WAIT runs
    gsFadeOut = 9,          // the unit fades out before its successor replaces it
    gsCover = 10,           // a full-screen character cover fade runs
    gsReserved = 11,        // accepted; no command sets it
};

// One suspended caller script: its name and the engine's call stack at the moment of the call.
struct GameStack {
    qel::String script_name;
    qel::MemStream state;
};

class GameStateControl {
public:
    GameStateControl();
    virtual void OnStateChange(GameState value) = 0;
    // Deletes the callers left on the stack and the engine.
    virtual ~GameStateControl();
    // Writes the quick save "LastGame".
    virtual void QuickSave() = 0;
    // The unit's WAIT: the script pauses and goes on after the seconds (state 8).
    virtual void Wait(float seconds) = 0;
    // Every wait of the story ends here: a stage manager hands over the engine it paused (in the
    // game the story's own, vm), which goes on where it paused, with no function name. False when
    // the story does not go on. This control gives that engine's answer; the game unit also ends
    // the story when its engine fails, and lets a story with no frame left stand still.
    virtual bool ResumeStory(qel::VexaVM* engine);

    GameStateControl(const GameStateControl&) = delete;
    GameStateControl& operator=(const GameStateControl&) = delete;

    // A value outside 1..11 is logged and changes nothing; any other value is stored and reported
    // through OnStateChange, also when it equals the current one (a second message restarts the
    // message wait).
    void SetState(GameState value);
    GameState GetState() const { return static_cast<GameState>(state); }

    // The current state; 0 after construction.
    int32_t state = gsNone;
    qel::Property<GameState> State;
    // The story's engine, owned.
    qel::VexaVM* vm = nullptr;
    // The callers suspended by script-to-script calls, owned, bottom first; no size limit.
    qel::StackObject<GameStack> script_stack;
    // The current story script, lower-cased (A to Z), without ".CPP".
    qel::String script_name;
    // The chapter name last found for script_name; empty when the table has none.
    qel::String chapter_title;
};

}  // namespace avg

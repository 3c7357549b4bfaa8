#pragma once
// Fixtures for the stage managers' tests: a state control that records every state and wait it is
// asked for, the recording engine, and a clock stepped by frames. The story globals are reset
// around every test.
#include <gtest/gtest.h>

#include <vector>

#include "game/story/GameStateControl.h"
#include "game/story/SkipMode.h"
#include "story/ScriptedVM.h"
#include "story/StoryFixture.h"
#include "support/SteppedClock.h"

namespace story_test {

class StageStateControl : public avg::GameStateControl {
public:
    void OnStateChange(avg::GameState value) override { states.push_back(value); }
    void QuickSave() override {}
    void Wait(float seconds) override { waits.push_back(seconds); }

    std::vector<int> states;  // every state set, in order
    std::vector<float> waits;
};

class StageTest : public StoryTest {
protected:
    // One frame: the clock moves, then the object updates.
    template <class Manager>
    void Frame(Manager& manager, double milliseconds = 50) {
        clock.AdvanceMilliseconds(milliseconds);
        manager.Update();
    }
    template <class Manager>
    void Frames(Manager& manager, int count, double milliseconds = 50) {
        for (int i = 0; i < count; ++i) Frame(manager, milliseconds);
    }

    qel::test::SteppedClock clock;
    ScriptedVM vm;
    StageStateControl control;
};

}  // namespace story_test

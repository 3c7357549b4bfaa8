#pragma once
// Fixtures for the extras' screens: the screen fixture with a flow control that runs the screen
// under test stepped by frames, and the few pictures the screens load.
#include <memory>

#include "engine/app/FlowControl.h"
#include "screens/ScreenFixture.h"

namespace screen_test {

class ExtrasTest : public ScreenTest {
protected:
    void TearDown() override {
        flow_.reset();
        ScreenTest::TearDown();
    }

    // The screen becomes the active flow object of a new flow control.
    template <class Screen>
    Screen* Run(Screen* screen) {
        flow_ = std::make_unique<qel::FlowControl>();
        flow_->SetStartObject(screen);
        return screen;
    }
    // One frame of the main loop: update, state step, draw.
    void Frame() {
        flow_->Update();
        flow_->UpdateState();
        flow_->Draw();
    }
    qel::FlowObject* Active() const { return flow_->GetActiveObject(); }

    std::unique_ptr<qel::FlowControl> flow_;
};

}  // namespace screen_test

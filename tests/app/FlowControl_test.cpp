// Flow objects and the flow control: input order, calls, returns, replacements and the end.
#include "engine/app/FlowControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Probes.h"

namespace {

using qel::FlowControl;
using qel::FlowObject;
using qel::test::Journal;
using qel::test::Probe;

// A screen that records its updates, drawings, returns and its end in the journal.
class Screen : public FlowObject {
public:
    Screen(std::string tag, Journal* journal) : tag_(std::move(tag)), journal_(journal) {
        objects.Visible = false;  // the screens draw no widgets here, so no drawing context is needed
        OnReturn.Set([](void* self, FlowObject* object) {
            auto* screen = static_cast<Screen*>(self);
            screen->journal_->Record(screen->tag_ + ":return of " + static_cast<Screen*>(object)->tag_);
        }, this);
    }
    ~Screen() override { journal_->Record(tag_ + ":destroyed"); }
    void Update() override { journal_->Record(tag_ + ":update"); }
    void Draw() override { journal_->Record(tag_ + ":draw"); }
    void DrawTop() override { journal_->Record(tag_ + ":top"); }
    bool IsStill() override {
        journal_->Record(tag_ + ":still?");
        return still;
    }
    bool GetChangedAreas(std::vector<qel::ClipRect>* areas) override {
        journal_->Record(tag_ + ":areas?");
        areas->push_back(area);
        return true;
    }
    bool CoversWindow() const override { return covers; }
    // Names its successor and the state, as a screen does from its handlers.
    void Leave(int state, Screen* next = nullptr) {
        next_object = next;
        flow_state = state;
    }

    const std::string tag_;
    bool still = false;
    bool covers = false;
    qel::ClipRect area{0, 0, 8, 8};

private:
    Journal* journal_;
};

class FlowControlTest : public testing::Test {
protected:
    void SetUp() override {
        control.OnChange.Set([](void* data, FlowObject* object) {
            static_cast<Journal*>(data)->Record("change:" + (object ? static_cast<Screen*>(object)->tag_ : "null"));
        }, &journal);
    }
    Screen* Make(const char* tag) { return new Screen(tag, &journal); }
    // A started, having called B with the given state.
    std::pair<Screen*, Screen*> Called(int state) {
        Screen* a = Make("A");
        Screen* b = Make("B");
        control.SetStartObject(a);
        a->Leave(state, b);
        control.UpdateState();
        journal.Take();
        return {a, b};
    }
    std::vector<std::string> Frame() {
        control.Update();
        control.Draw();
        return journal.Take();
    }

    Journal journal;
    FlowControl control;
};

TEST_F(FlowControlTest, StartAndCall) {
    Screen* a = Make("A");
    control.SetStartObject(a);
    EXPECT_EQ(control.ActiveObject, a);
    EXPECT_EQ(journal.Take(), std::vector<std::string>{"change:A"});
    EXPECT_EQ(Frame(), (std::vector<std::string>{"A:update", "A:draw", "A:top"}));

    Screen* b = Make("B");
    a->Leave(FlowObject::fosCall, b);
    control.UpdateState();
    EXPECT_EQ(control.ActiveObject, b);
    EXPECT_EQ(control.StackCount, 1);
    EXPECT_FALSE(a->Enabled);
    EXPECT_FALSE(a->Visible);
    EXPECT_EQ(a->FlowObjectState, FlowObject::fosCall);  // kept while it waits
    EXPECT_EQ(a->next_object, nullptr);
    EXPECT_EQ(b->FlowObjectState, FlowObject::fosNone);
    EXPECT_EQ(journal.Take(), std::vector<std::string>{"change:B"});
    EXPECT_EQ(Frame(), (std::vector<std::string>{"B:update", "B:draw", "B:top"}));  // only the callee
}

TEST_F(FlowControlTest, CallOverKeepsTheCallerRunningFirst) {
    auto [a, b] = Called(FlowObject::fosCallOverlay);
    EXPECT_TRUE(a->Enabled);
    EXPECT_TRUE(a->Visible);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"A:update", "B:update", "A:draw", "A:top", "B:draw", "B:top"}));
    b->Visible = false;  // nothing is drawn while the active object is hidden
    control.Draw();
    EXPECT_TRUE(journal.Take().empty());
}

// A screen that covers the window hides the callers under it: they are still updated, but neither
// drawn nor asked whether they are still or where they changed, and their motion does not keep the
// frame from being still. Once it no longer covers, or has returned, they are drawn again and the
// first frame after is not still.
TEST_F(FlowControlTest, AScreenThatCoversTheWindowHidesTheCallersUnderIt) {
    auto [a, b] = Called(FlowObject::fosCallOverlay);
    b->covers = true;
    b->still = true;  // a never is
    const std::vector<std::string> frame = {"A:update", "B:update", "B:draw", "B:top"};
    EXPECT_EQ(Frame(), frame);
    EXPECT_FALSE(control.IsStill());  // the first question after a call
    EXPECT_TRUE(control.IsStill());
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"B:still?", "B:still?"}));
    std::vector<qel::ClipRect> areas;
    EXPECT_TRUE(control.GetChangedAreas(&areas));
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"B:areas?"}));
    control.DrawAreas(areas);
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"B:draw", "B:top"}));

    b->covers = false;
    EXPECT_FALSE(control.IsStill());
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"A:still?", "B:still?"}));
    areas.clear();
    EXPECT_FALSE(control.GetChangedAreas(&areas));  // drawn whole: a was not drawn the frame before
    EXPECT_EQ(Frame(), (std::vector<std::string>{"A:update", "B:update", "A:draw", "A:top", "B:draw", "B:top"}));

    b->covers = true;
    EXPECT_FALSE(control.IsStill());
    EXPECT_TRUE(control.IsStill());
    b->Leave(FlowObject::fosReturn);
    control.UpdateState();
    journal.Take();
    EXPECT_FALSE(control.IsStill());
    areas.clear();
    EXPECT_FALSE(control.GetChangedAreas(&areas));
    EXPECT_EQ(Frame(), (std::vector<std::string>{"A:still?", "A:update", "A:draw", "A:top"}));
}

TEST_F(FlowControlTest, AStateSetInAKeyHandlerReturnsAtTheNextStep) {
    auto [a, b] = Called(FlowObject::fosCall);
    b->OnKeyDown.Set([](void* self, int key) {
        static_cast<Screen*>(self)->Leave(FlowObject::fosReturn);
        return key == 1;
    }, b);
    EXPECT_TRUE(b->Proc_KeyDown(1));
    EXPECT_EQ(control.ActiveObject, b);  // no switch inside the handler
    control.UpdateState();
    // The caller hears of the callee while it still lives, then the callee goes.
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"A:return of B", "B:destroyed", "change:A"}));
    EXPECT_EQ(control.ActiveObject, a);
    EXPECT_EQ(control.StackCount, 0);
    EXPECT_TRUE(a->Enabled);
    EXPECT_TRUE(a->Visible);
    EXPECT_EQ(a->FlowObjectState, FlowObject::fosRun);
    control.UpdateState();  // running: nothing more
    EXPECT_TRUE(journal.Take().empty());
}

TEST_F(FlowControlTest, ReplaceKeepsTheCallers) {
    auto [a, b] = Called(FlowObject::fosCallOverlay);
    Screen* c = Make("C");
    control.ReplaceObject(c);
    EXPECT_EQ(b->FlowObjectState, FlowObject::fosReplace);
    control.UpdateState();
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"B:destroyed", "change:C"}));
    EXPECT_EQ(control.StackCount, 1);
    EXPECT_EQ(control.GetStackedObject(0), a);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"A:update", "C:update", "A:draw", "A:top", "C:draw", "C:top"}));
}

TEST_F(FlowControlTest, ClearAndReplaceStartsTheSuccessorAlone) {
    Called(FlowObject::fosCall);
    Screen* c = Make("C");
    control.ClearAndReplaceObject(c);
    control.UpdateState();
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"B:destroyed", "change:null", "A:destroyed", "change:C"}));
    EXPECT_EQ(control.ActiveObject, c);
    EXPECT_EQ(control.StackCount, 0);
    EXPECT_NE(control.FlowObjectState, FlowObject::fosExit);
}

TEST_F(FlowControlTest, Endings) {
    struct Case {
        const char* name;
        int state;
        bool successor;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"exit", FlowObject::fosExit, false, {"B:destroyed", "change:null", "A:destroyed"}},
        {"clear without successor", FlowObject::fosClearReplace, false, {"B:destroyed", "change:null", "A:destroyed"}},
        // The caller gets control back and hears of the end; the run ends all the same.
        {"replace without successor", FlowObject::fosReplace, false, {"A:return of B", "B:destroyed", "change:A"}},
    };
    for (const Case& c : cases) {
        FlowControl flow;
        flow.OnChange = control.OnChange;
        Screen* a = Make("A");
        Screen* b = Make("B");
        flow.SetStartObject(a);
        a->Leave(FlowObject::fosCall, b);
        flow.UpdateState();
        journal.Take();
        b->Leave(c.state);
        flow.UpdateState();
        EXPECT_EQ(journal.Take(), c.calls) << c.name;
        EXPECT_EQ(flow.FlowObjectState, FlowObject::fosExit) << c.name;
        flow.Clear();
        journal.Take();
    }
}

TEST_F(FlowControlTest, TheLastScreenEndingEndsTheRun) {
    for (int state : {FlowObject::fosReturn, FlowObject::fosReplace}) {
        Screen* a = Make("A");
        control.SetStartObject(a);
        a->Leave(state);
        journal.Take();
        control.UpdateState();
        EXPECT_EQ(journal.Take(), (std::vector<std::string>{"A:destroyed", "change:null"}));
        EXPECT_EQ(control.ActiveObject, nullptr);
        control.Update();  // with no active object the flow control ends
        EXPECT_EQ(control.FlowObjectState, FlowObject::fosExit);
        control.flow_state = FlowObject::fosNone;
        control.UpdateState();
        EXPECT_EQ(control.FlowObjectState, FlowObject::fosExit);
        control.flow_state = FlowObject::fosNone;
    }
}

TEST_F(FlowControlTest, ADisabledActiveObjectFreezesSwitchingAndUpdates) {
    auto [a, b] = Called(FlowObject::fosCallOverlay);
    b->Enabled = false;
    b->Leave(FlowObject::fosReturn);
    control.UpdateState();
    control.Update();
    EXPECT_TRUE(journal.Take().empty());
    EXPECT_EQ(control.ActiveObject, b);
    b->Enabled = true;
    control.UpdateState();
    EXPECT_EQ(control.ActiveObject, a);
}

TEST_F(FlowControlTest, ACallWithoutSuccessorEndsAtTheNextUpdate) {
    Screen* a = Make("A");
    control.SetStartObject(a);
    a->Leave(FlowObject::fosCall);
    control.UpdateState();
    EXPECT_EQ(control.ActiveObject, nullptr);
    EXPECT_EQ(control.StackCount, 1);
    control.Update();
    EXPECT_EQ(control.FlowObjectState, FlowObject::fosExit);
}

TEST_F(FlowControlTest, ClearWithNothingCallsNoClosure) {
    control.Clear();
    EXPECT_TRUE(journal.Take().empty());
    // Setters do nothing without an active object.
    Screen stray("S", &journal);
    control.CallObject(&stray);
    control.ReturnObject();
    EXPECT_EQ(control.ActiveObject, nullptr);
}

TEST_F(FlowControlTest, ASuccessorNamedOverAnotherDeletesTheOldOne) {
    Screen* a = Make("A");
    control.SetStartObject(a);
    Screen* first = Make("first");
    control.CallObject(first);
    control.CallObject(first);  // the same again: kept
    EXPECT_TRUE(journal.Take() == std::vector<std::string>{"change:A"});
    control.ReplaceObject(Make("second"));
    EXPECT_EQ(journal.Take(), std::vector<std::string>{"first:destroyed"});
    EXPECT_EQ(a->FlowObjectState, FlowObject::fosReplace);
}

TEST(FlowObject, LifeAndHandOver) {
    Journal journal;
    auto* screen = new Screen("A", &journal);
    auto* next = new Screen("B", &journal);
    screen->next_object = next;
    EXPECT_EQ(screen->GetNextObject(), next);
    EXPECT_EQ(screen->GetNextObject(), nullptr);
    screen->next_object = next;
    screen->objects.Add(new Probe("widget", &journal));
    screen->OnDestroy.Set([](void* data, FlowObject*) { static_cast<Journal*>(data)->Record("OnDestroy"); }, &journal);
    delete screen;
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"A:destroyed", "OnDestroy", "B:destroyed", "widget:destroyed"}));
}

TEST(FlowObject, UpdateObjectUpdatesTheObjectsWhileEnabled) {
    Journal journal;
    Screen screen("A", &journal);
    screen.objects.Add(new Probe("widget", &journal));
    screen.UpdateObject();
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"A:update", "widget:update"}));
    screen.objects.Enabled = false;
    screen.UpdateObject();
    EXPECT_EQ(journal.Take(), std::vector<std::string>{"A:update"});
}

// Input goes to the screen's objects first and then to its closure.
TEST(FlowObject, InputOrder) {
    Journal journal;
    FlowObject flow;
    auto* widget = new Probe("widget", &journal, 0, 0, 10, 10);
    flow.objects.Add(widget);
    widget->Focus = true;
    struct Seen {
        Journal* journal;
        bool result;
    } seen{&journal, false};
    flow.OnKeyDown.Set([](void* data, int key) {
        auto* s = static_cast<Seen*>(data);
        s->journal->Record("closure key " + std::to_string(key));
        return s->result;
    }, &seen);
    flow.OnMouseMove.Set([](void* data, int, int, uint32_t) {
        static_cast<Seen*>(data)->journal->Record("closure move");
        return false;
    }, &seen);

    EXPECT_FALSE(flow.Proc_KeyDown(5));
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"widget:key 5", "closure key 5"}));
    // The joystick button the objects leave becomes a key for the flow object itself (the
    // objects turned it into that key before, so the focus widget is asked twice).
    seen.result = true;
    EXPECT_TRUE(flow.Proc_JoystickDown(7));
    EXPECT_EQ(journal.Take(),
              (std::vector<std::string>{"widget:joystick 7", "widget:key 1", "widget:key 1", "closure key 1"}));
    EXPECT_FALSE(flow.Proc_JoystickDown(8));
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"widget:joystick 8"}));
    // The move closure runs even when the objects took the move, and its result counts.
    EXPECT_FALSE(flow.Proc_MouseMove(5, 5, 1));
    EXPECT_TRUE(widget->MouseOver);
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"widget:move", "closure move"}));

    // A widget that takes the event ends it.
    widget->react = [](const std::string& call) { return call.rfind("joystick", 0) == 0 || call == "key 2"; };
    EXPECT_TRUE(flow.Proc_JoystickDown(7));
    EXPECT_TRUE(flow.Proc_KeyDown(2));
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"widget:joystick 7", "widget:key 2"}));
    // With a joystick closure the button stays a button.
    flow.OnJoystickDown.Set([](void* data, int) {
        static_cast<Seen*>(data)->journal->Record("closure joystick");
        return false;
    }, &seen);
    widget->react = nullptr;
    EXPECT_FALSE(flow.Proc_JoystickDown(7));
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"widget:joystick 7", "widget:key 1", "closure joystick"}));
    // Without a closure the objects' answer stands.
    EXPECT_FALSE(flow.Proc_Char(u'a'));
    EXPECT_FALSE(flow.Proc_MouseLeftDown(50, 50, 0x20));
}

}  // namespace

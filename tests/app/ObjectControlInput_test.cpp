// Input routing of the object container: who is asked, in which order, and who takes it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Probes.h"
#include "engine/app/ObjectControl.h"

namespace {

using qel::ObjectControl;
using qel::test::Journal;
using qel::test::Probe;

constexpr int kOutside = 500;  // a point outside every probe: no move changes a hover state

struct Route {
    const char* name;
    // Prepares the three probes a, b and c, added in this order.
    std::function<void(ObjectControl& control, Probe* a, Probe* b, Probe* c)> setup;
    std::function<bool(ObjectControl& control)> event;
    std::vector<std::string> calls;
    bool taken;
    std::vector<std::string> draw_order = {};  // front first, when the case checks it
};

class ContainerRouting : public testing::TestWithParam<Route> {};

TEST_P(ContainerRouting, OffersTheEventInOrder) {
    const Route& route = GetParam();
    Journal journal;
    ObjectControl control;
    auto probes = qel::test::AddProbes(control, journal, {"a", "b", "c"});
    route.setup(control, probes[0], probes[1], probes[2]);
    journal.Take();
    EXPECT_EQ(route.event(control), route.taken);
    EXPECT_EQ(journal.Take(), route.calls);
    if (!route.draw_order.empty()) {
        std::vector<std::string> order;
        for (qel::Object* object : qel::test::Members(control, ObjectControl::kDrawList))
            order.push_back(static_cast<Probe*>(object)->tag());
        EXPECT_EQ(order, route.draw_order);
    }
}

void Nothing(ObjectControl&, Probe*, Probe*, Probe*) {}
bool PressOutside(ObjectControl& control) { return control.Proc_MouseLeftDown(kOutside, kOutside, 0x20); }
bool MoveOutside(ObjectControl& control) { return control.Proc_MouseMove(kOutside, kOutside, 1); }

INSTANTIATE_TEST_SUITE_P(
    ObjectControl, ContainerRouting,
    testing::Values(
        // Each press is preceded by the container's own move; the last added is asked first and
        // drawn behind the others.
        Route{"LaterAddedAskedFirstAndDrawnBehind", Nothing, PressOutside,
              {"c:move", "b:move", "a:move", "c:down", "b:down", "a:down"}, false, {"a", "b", "c"}},
        Route{"FirstTakerEndsTheVisit",
              [](ObjectControl&, Probe*, Probe* b, Probe*) {
                  b->react = [](const std::string& call) { return call == "down"; };
              },
              PressOutside, {"c:move", "b:move", "a:move", "c:down", "b:down"}, true},
        // A press inside a: the move before it enters a, so a's hover is current at the press;
        // a takes the press because it is hovered.
        Route{"PressPrecededByTheMove",
              [](ObjectControl& control, Probe* a, Probe* b, Probe* c) {
                  b->Left = 200;
                  c->Left = 300;
                  control.Update();
                  a->react = [a](const std::string& call) { return call == "down" && a->IsMouseOver(); };
              },
              [](ObjectControl& control) { return control.Proc_MouseLeftDown(5, 5, 0x20); },
              {"c:move", "b:move", "a:move", "c:down", "b:down", "a:down"}, true},
        Route{"HiddenAndShownGoesBackOfDrawingAndFrontOfInput",
              [](ObjectControl&, Probe* a, Probe*, Probe*) {
                  a->Visible = false;
                  a->Visible = true;
              },
              [](ObjectControl& control) { return control.Proc_MouseWheel(0, 0, 120); },
              {"a:wheel", "c:wheel", "b:wheel"}, false, {"b", "c", "a"}},
        Route{"TopMostFocusObjectFirst",
              [](ObjectControl&, Probe* a, Probe*, Probe* c) {
                  c->TopMost = true;
                  a->TopMost = true;
                  a->Focus = true;
              },
              MoveOutside, {"a:move", "c:move", "b:move"}, false},
        Route{"OrdinaryFocusObjectAfterTheTopMostOnes",
              [](ObjectControl&, Probe* a, Probe*, Probe* c) {
                  c->TopMost = true;
                  a->Focus = true;
              },
              MoveOutside, {"c:move", "a:move", "b:move"}, false},
        Route{"ReleaseGoesToTheFocusObjectFirst", [](ObjectControl&, Probe*, Probe* b, Probe*) { b->Focus = true; },
              [](ObjectControl& control) { return control.Proc_MouseLeftUp(kOutside, kOutside, 0x40); },
              {"b:move", "c:move", "a:move", "b:up", "c:up", "a:up"}, false},
        Route{"EventGoesToTheFocusObjectThenAll", [](ObjectControl&, Probe* a, Probe*, Probe*) { a->Focus = true; },
              [](ObjectControl& control) { return control.Proc_Event(1, 2); },
              {"a:event 1,2", "c:event 1,2", "b:event 1,2"}, false},
        Route{"KeysGoToTheFocusObjectOnly", [](ObjectControl&, Probe* a, Probe*, Probe*) { a->Focus = true; },
              [](ObjectControl& control) { return control.Proc_KeyUp(5) || control.Proc_Char(u'x'); },
              {"a:key up 5", "a:char 120"}, false},
        Route{"NoKeysWithoutAFocusObject", Nothing,
              [](ObjectControl& control) { return control.Proc_KeyDown(5) || control.Proc_KeyUp(5); }, {}, false},
        Route{"ArrowsNotTakenWithoutSelectables", [](ObjectControl&, Probe* a, Probe*, Probe*) { a->Focus = true; },
              [](ObjectControl& control) { return control.Proc_KeyDown(81); }, {"a:key 81"}, false},
        Route{"JoystickButton7ReachesKeyDownAsEscape",
              [](ObjectControl&, Probe* a, Probe*, Probe*) { a->Focus = true; },
              [](ObjectControl& control) { return control.Proc_JoystickDown(7); }, {"a:joystick 7", "a:key 1"}, false},
        Route{"JoystickButton5StandsForNoKey", [](ObjectControl&, Probe* a, Probe*, Probe*) { a->Focus = true; },
              [](ObjectControl& control) { return control.Proc_JoystickDown(5); }, {"a:joystick 5"}, false},
        Route{"AHiddenObjectIsNotAsked", [](ObjectControl&, Probe*, Probe* b, Probe*) { b->Visible = false; },
              PressOutside, {"c:move", "a:move", "c:down", "a:down"}, false},
        Route{"ADisabledFocusObjectLosesItsTurn",
              [](ObjectControl&, Probe* a, Probe*, Probe*) {
                  a->Focus = true;
                  a->Enabled = false;
              },
              [](ObjectControl& control) { return control.Proc_MouseWheel(0, 0, 1); }, {"c:wheel", "b:wheel"},
              false}),
    [](const testing::TestParamInfo<Route>& info) { return info.param.name; });

TEST(ObjectControl, TheContainerTakesAMoveThatChangesItsOwnHover) {
    Journal journal;
    ObjectControl control;
    control.Width = 50;
    control.Height = 50;
    control.Add(new Probe("a", &journal, 100, 100, 10, 10));
    EXPECT_TRUE(control.Proc_MouseMove(20, 20, 1));  // nobody took it; the container entered
    EXPECT_TRUE(control.MouseOver);
    EXPECT_FALSE(control.Proc_MouseMove(21, 20, 1));
}

TEST(ObjectControl, ArrowKeysMoveTheSelection) {
    Journal journal;
    ObjectControl control;
    auto* left = new Probe("left", &journal, 0, 0, 10, 10, qel::kClassSelectable);
    auto* right = new Probe("right", &journal, 100, 0, 10, 10, qel::kClassSelectable);
    control.Add(left);
    control.Add(right);
    control.SetSelectObject(left);
    EXPECT_TRUE(control.Proc_KeyDown(84));
    EXPECT_EQ(control.GetSelectObject(), right);
    EXPECT_EQ(control.GetFocusObject(), right);
    EXPECT_TRUE(control.Proc_KeyDown(81));  // nothing above: the selection stays
    EXPECT_EQ(control.GetSelectObject(), right);
    EXPECT_FALSE(control.Proc_KeyDown(54));  // not an arrow
    EXPECT_TRUE(control.Proc_JoystickDown(3));  // the left button is the left arrow
    EXPECT_EQ(control.GetSelectObject(), left);
}

}  // namespace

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

// Buttons (focused by the pointer entering them, as the widgets are) and containers under a root
// container of 400 x 300, each telling one list when the pointer enters or leaves it.
class HoverTree {
public:
    HoverTree() {
        root_.Width = 400;
        root_.Height = 300;
        Watch(root_, "root");
    }
    qel::GUIObject* Button(const char* tag, float left, float top, ObjectControl* in = nullptr, float width = 50) {
        auto* button = new qel::GUIObject(left, top, width, 50);
        button->focus_on_hover = true;
        Watch(*button, tag);
        (in != nullptr ? *in : root_).Add(button);
        return button;
    }
    ObjectControl* Panel(const char* tag, float left, float top, float width, float height) {
        auto* panel = new ObjectControl;
        panel->Left = left;
        panel->Top = top;
        panel->Width = width;
        panel->Height = height;
        Watch(*panel, tag);
        root_.Add(panel);
        return panel;
    }
    ObjectControl& Root() { return root_; }
    bool Move(int x, int y) { return root_.Proc_MouseMove(x, y, 1); }
    std::vector<std::string> Heard() {
        std::vector<std::string> heard;
        heard.swap(heard_);
        return heard;
    }
    // The focused button, found down the chain of focus objects: the one drawn lit.
    std::string Lit() const {
        const qel::Object* object = root_.GetFocusObject();
        while (const auto* container = dynamic_cast<const ObjectControl*>(object)) object = container->GetFocusObject();
        return object != nullptr ? Tag(*object) : "";
    }
    std::vector<std::string> Hovered() const {
        std::vector<std::string> hovered;
        for (const qel::GUIObject* object : watched_)
            if (object->IsMouseOver()) hovered.push_back(Tag(*object));
        return hovered;
    }

private:
    static std::string Tag(const qel::Object& object) {
        const std::u16string name = object.name.GetText();
        return std::string(name.begin(), name.end());
    }
    static void Heard(void* tree, qel::GUIObject* sender) {
        // Told before the hover changes: a hovered sender is leaving.
        static_cast<HoverTree*>(tree)->heard_.push_back(Tag(*sender) + (sender->IsMouseOver() ? ":leave" : ":enter"));
    }
    void Watch(qel::GUIObject& object, const char* tag) {
        object.name = qel::String(std::u16string(tag, tag + std::char_traits<char>::length(tag)).c_str());
        object.OnMouseEnter.Set(&HoverTree::Heard, this);
        object.OnMouseLeave.Set(&HoverTree::Heard, this);
        watched_.push_back(&object);
    }

    ObjectControl root_;
    std::vector<qel::GUIObject*> watched_;
    std::vector<std::string> heard_;
};

struct HoverStep {
    int x, y;
    bool taken;
    std::vector<std::string> heard;
    std::string lit;
    std::vector<std::string> hovered;
};

struct HoverCase {
    const char* name;
    std::function<void(HoverTree& tree)> build;
    std::vector<HoverStep> steps;
};

void PrintTo(const HoverCase& c, std::ostream* out) { *out << c.name; }

class PointerJumps : public testing::TestWithParam<HoverCase> {};

// Every move is one jump, as touch screens, tablets and remote desktops give them: a move that
// only ends a hover goes on to the object the pointer landed on, and an object that enters takes
// the move (the objects after it are not offered it).
TEST_P(PointerJumps, TheObjectUnderThePointerHearsItsEnter) {
    const HoverCase& c = GetParam();
    HoverTree tree;
    c.build(tree);
    tree.Root().Update();  // places the objects on the canvas
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const HoverStep& step = c.steps[i];
        SCOPED_TRACE("move " + std::to_string(i) + " to " + std::to_string(step.x) + "," + std::to_string(step.y));
        EXPECT_EQ(tree.Move(step.x, step.y), step.taken);
        EXPECT_EQ(tree.Heard(), step.heard);
        EXPECT_EQ(tree.Lit(), step.lit);
        EXPECT_EQ(tree.Hovered(), step.hovered);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ObjectControl, PointerJumps,
    testing::Values(
        // Three buttons in a row, 10 pixels apart: each jump lights the button it lands on; a
        // jump onto empty space ends the hover and the lit button keeps the focus.
        HoverCase{"FromButtonToButtonInARow",
                  [](HoverTree& tree) {
                      tree.Button("a", 0, 0);
                      tree.Button("b", 60, 0);
                      tree.Button("c", 120, 0);
                  },
                  {{10, 10, true, {"a:enter"}, "a", {"a"}},
                   {70, 10, true, {"a:leave", "b:enter"}, "b", {"b"}},
                   {130, 10, true, {"b:leave", "c:enter"}, "c", {"c"}},
                   {10, 10, true, {"c:leave", "a:enter"}, "a", {"a"}},
                   {300, 200, true, {"a:leave", "root:enter"}, "a", {"root"}},
                   {70, 10, true, {"b:enter"}, "b", {"root", "b"}},
                   {70, 20, false, {}, "b", {"root", "b"}}}},
        // Buttons in a panel beside one in the root: into the panel, within it, out of it onto
        // the other button, onto the panel's empty part and the root's.
        HoverCase{"InAndOutOfANestedContainer",
                  [](HoverTree& tree) {
                      ObjectControl* panel = tree.Panel("panel", 100, 100, 200, 100);
                      tree.Button("p1", 0, 0, panel);
                      tree.Button("p2", 60, 0, panel);
                      tree.Button("s", 0, 0);
                  },
                  {{110, 110, true, {"p1:enter"}, "p1", {"p1"}},
                   {170, 110, true, {"p1:leave", "p2:enter"}, "p2", {"p2"}},
                   {10, 10, true, {"p2:leave", "s:enter"}, "s", {"s"}},
                   {110, 110, true, {"s:leave", "p1:enter"}, "p1", {"p1"}},
                   {250, 180, true, {"p1:leave", "panel:enter"}, "p1", {"panel"}},
                   {10, 10, true, {"panel:leave", "s:enter"}, "s", {"s"}},
                   {390, 290, true, {"s:leave", "root:enter"}, "s", {"root"}},
                   {170, 110, true, {"p2:enter"}, "p2", {"root", "p2"}}}},
        // Two buttons sharing the columns 40 to 59, the later one asked first: the lit one goes
        // first, so the other enters in the shared part too (and takes the light).
        HoverCase{"OverlappingSiblings",
                  [](HoverTree& tree) {
                      tree.Button("a", 0, 0, nullptr, 60);
                      tree.Button("b", 40, 0, nullptr, 60);
                  },
                  {{10, 10, true, {"a:enter"}, "a", {"a"}},
                   {50, 10, true, {"b:enter"}, "b", {"a", "b"}},
                   // Nobody entered: the root's own hover takes the move.
                   {90, 10, true, {"a:leave", "root:enter"}, "b", {"root", "b"}},
                   {10, 10, true, {"b:leave", "a:enter"}, "a", {"root", "a"}},
                   {200, 200, false, {"a:leave"}, "a", {"root"}},
                   {90, 10, true, {"b:enter"}, "b", {"root", "b"}}}},
        // A top-most button is asked before the lit one: entering it takes the move, and the
        // button the pointer left hears its leave with the next move that reaches it.
        HoverCase{"ATopMostButtonTakesTheMoveFirst",
                  [](HoverTree& tree) {
                      tree.Button("top", 0, 0)->TopMost = true;
                      tree.Button("plain", 60, 0);
                  },
                  {{70, 10, true, {"plain:enter"}, "plain", {"plain"}},
                   {10, 10, true, {"top:enter"}, "top", {"top", "plain"}},
                   {11, 10, false, {"plain:leave"}, "top", {"top"}},
                   {70, 10, true, {"top:leave", "plain:enter"}, "plain", {"plain"}}}}),
    [](const testing::TestParamInfo<HoverCase>& info) { return info.param.name; });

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

// Membership, reports, focus and the safety of the container's visits.
#include "engine/app/ObjectControl.h"

#include <gtest/gtest.h>

#include <vector>

#include "Probes.h"
#include "engine/app/RadioObject.h"
#include "engine/app/base/EnumObject.h"
#include "engine/app/base/VisualObject.h"
#include "support/LogRecorder.h"

namespace {

using qel::ObjectControl;
using qel::test::InList;
using qel::test::Journal;
using qel::test::Members;
using qel::test::Probe;

// A visual object that counts its updates and reports its destruction.
class Counted : public qel::VisualObject {
public:
    // Holds a caller's counter, which is bumped once on destruction; it is null for stack objects
    // whose end is not counted.
    explicit Counted(int* destroyed = nullptr) : destroyed_(destroyed) {}
    ~Counted() override {
        if (destroyed_ != nullptr) ++*destroyed_;
    }
    int updates = 0;
    // Counts calls instead of running VisualObject's own update.
    void Update() override { ++updates; }

private:
    int* destroyed_;
};

}  // namespace

TEST(ObjectControl, ConstructionAndClassFlags) {
    ObjectControl control;
    EXPECT_EQ(control.name, u"ObjectControl");
    EXPECT_EQ(control.ClassFlags, 0x57u);
    // A new container starts with its layout dirty, so the first Update lays it out.
    EXPECT_TRUE(control.IsLayoutDirty());
    qel::VisualObject visual;
    EXPECT_EQ(visual.ClassFlags, 0x03u);
    EXPECT_TRUE(visual.Visible);
    EXPECT_FALSE(visual.TopMost);
    EXPECT_FALSE(visual.BottomMost);
    EXPECT_FLOAT_EQ(visual.Alpha, 1.0f);
    EXPECT_EQ(qel::EnumObject(false).ClassFlags, 0u);
}

TEST(ObjectControl, AddSortsIntoTheClassLists) {
    Journal journal;
    ObjectControl control;
    auto* plain = new qel::EnumObject(true);  // unnamed, updated only
    auto* hidden = new Probe("hidden", &journal);
    hidden->Visible = false;
    // Disabled but visible and selectable: the expected lists show it drawn and selectable, but
    // neither updated nor taking input.
    auto* disabled = new Probe("disabled", &journal, 0, 0, 10, 10, qel::kClassSelectable);
    disabled->Enabled = false;
    auto* docked = new Probe("docked", &journal);
    docked->Align = qel::vaTop;
    auto* radio = new qel::gui::RadioObject(2);
    // Group -1 keeps this radio out of the radio list, while it still joins the other lists.
    auto* loner = new qel::gui::RadioObject(-1);
    auto* inner = new ObjectControl;
    for (qel::Object* object : std::vector<qel::Object*>{plain, hidden, disabled, docked, radio, loner, inner})
        control.Add(object);

    using L = ObjectControl;
    // Each list keeps the order of adding, and only the unnamed EnumObject stays out of the named
    // list.
    EXPECT_EQ(Members(control, L::kNamedList),
              (std::vector<qel::Object*>{hidden, disabled, docked, radio, loner, inner}));
    // Only the nested ObjectControl joins the container list.
    EXPECT_EQ(Members(control, L::kContainerList), std::vector<qel::Object*>{inner});
    EXPECT_EQ(Members(control, L::kUpdateList), (std::vector<qel::Object*>{plain, hidden, docked, radio, loner, inner}));
    EXPECT_EQ(Members(control, L::kDrawList), (std::vector<qel::Object*>{disabled, docked, radio, loner, inner}));
    // The input list asks for enabled objects only; a hidden one joins until it reports.
    EXPECT_EQ(Members(control, L::kInputList), (std::vector<qel::Object*>{hidden, docked, radio, loner, inner}));
    EXPECT_EQ(Members(control, L::kGUIList), (std::vector<qel::Object*>{hidden, disabled, docked, radio, loner, inner}));
    EXPECT_EQ(Members(control, L::kAlignedList), std::vector<qel::Object*>{docked});
    EXPECT_EQ(Members(control, L::kRadioList), std::vector<qel::Object*>{radio});
    EXPECT_EQ(Members(control, L::kSelectableList), std::vector<qel::Object*>{disabled});
    EXPECT_TRUE(Members(control, L::kUntoldList).empty());
    EXPECT_EQ(control.GetObjects().GetCount(), 7);

    control.Add(docked);  // a child stays as it is
    control.Add(nullptr);
    EXPECT_EQ(control.GetObjects().GetCount(), 7);
}

TEST(ObjectControl, DeleteLaterTwiceQueuesOnce) {
    int destroyed = 0;
    ObjectControl control;
    auto* counted = new Counted(&destroyed);
    control.Add(counted);
    // Two requests from the object and one from the container result in a single queue entry.
    counted->DeleteLater();
    counted->DeleteLater();
    control.DeleteLater(counted);
    EXPECT_EQ(control.GetDeleteQueue().GetCount(), 1);
    EXPECT_TRUE(control.IsMember(counted));  // still there until the next update
    Counted stranger;
    // No entry is added, so the update does not free the stack object.
    control.DeleteLater(&stranger);  // not this container's to delete
    EXPECT_EQ(control.GetDeleteQueue().GetCount(), 1);
    // Update works through the queue: the object is destroyed once and removed from the children,
    // and the queue is left empty.
    control.Update();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(control.GetObjects().GetCount(), 0);
    EXPECT_EQ(control.GetDeleteQueue().GetCount(), 0);
}

TEST(ObjectControl, AQueuedChildIsUpdatedUntilTheNextUpdate) {
    Journal journal;
    ObjectControl control;
    auto* probe = new Probe("a", &journal);
    control.Add(probe);
    probe->DeleteLater();
    // Until the update, the queued child stays in its lists, here the draw list.
    EXPECT_TRUE(InList(control, ObjectControl::kDrawList, probe));
    control.Update();  // deleted before the updates run
    // The journal holds no a:update, which shows that the queue is emptied before the update list
    // is visited.
    EXPECT_EQ(journal.Take(), std::vector<std::string>{"a:destroyed"});
}

TEST(ObjectControl, DestroyingAChildUnlinksIt) {
    Journal journal;
    ObjectControl control;
    auto* probe = new Probe("a", &journal);
    control.Add(probe);
    probe->Focus = true;
    // PushFocus stores the current focus object, a, on the focus stack.
    control.PushFocus();
    probe->DeleteLater();
    delete probe;  // also leaves the delete queue and the focus stack: no second delete
    EXPECT_EQ(control.GetObjects().GetCount(), 0);
    EXPECT_EQ(control.GetDeleteQueue().GetCount(), 0);
    EXPECT_EQ(control.GetFocusStack().GetCount(), 0);
    EXPECT_EQ(control.GetFocusObject(), nullptr);
    // No class list may keep the freed pointer.
    for (int list = 0; list < ObjectControl::kClassListCount; ++list)
        EXPECT_TRUE(Members(control, static_cast<ObjectControl::ClassList>(list)).empty()) << list;
    // An update after the deletion must not reach the freed object through any list or queue.
    control.Update();
}

TEST(ObjectControl, UnlinkKeepsTheObject) {
    Journal journal;
    ObjectControl control;
    Probe probe("a", &journal);
    // Unlink of an object that is not a member returns false.
    EXPECT_FALSE(control.Unlink(&probe));
    control.Add(&probe);
    EXPECT_EQ(probe.Owner, &control);
    // Selecting also makes the probe the focus object.
    control.SetSelectObject(&probe);
    EXPECT_EQ(control.GetFocusObject(), &probe);
    // Unlink below drops this queue entry, as the queue count of 0 confirms.
    probe.DeleteLater();
    EXPECT_TRUE(control.Unlink(&probe));
    EXPECT_EQ(probe.Owner, nullptr);
    EXPECT_EQ(control.GetSelectObject(), nullptr);
    EXPECT_EQ(control.GetFocusObject(), nullptr);
    EXPECT_FALSE(probe.Focus);  // cleared without a report
    EXPECT_EQ(control.GetDeleteQueue().GetCount(), 0);
    control.Update();  // must not delete the unlinked object
    // After Unlink the probe is not a member, so Delete refuses it, just as it refuses null; the
    // journal stays empty because nothing destroyed the probe.
    EXPECT_FALSE(control.Delete(&probe));
    EXPECT_FALSE(control.Delete(nullptr));
    EXPECT_TRUE(journal.Take().empty());
}

// An object queued for deletion that moves to another container survives the first container's
// next update, and its new container deletes it at its own.
TEST(ObjectControl, AQueuedObjectThatMovesSurvivesItsOldContainer) {
    Journal journal;
    ObjectControl first, second;
    auto* probe = new Probe("a", &journal);
    first.Add(probe);
    probe->DeleteLater();
    // Unlink also takes the probe out of the first container's delete queue, so first.Update
    // leaves it alive.
    ASSERT_TRUE(first.Unlink(probe));
    second.Add(probe);
    first.Update();
    EXPECT_TRUE(second.IsMember(probe));
    EXPECT_TRUE(journal.Take().empty());

    // Adding a child of another container takes it from there first.
    auto* moved = new Probe("b", &journal);
    // Adding a child of another container to second unlinks it from first before adopting it.
    first.Add(moved);
    second.Add(moved);
    EXPECT_FALSE(first.IsMember(moved));
    EXPECT_EQ(moved->Owner, &second);
    // Clear destroys only first's own children; moved now belongs to second and is untouched, so
    // the journal stays empty.
    first.Clear();
    EXPECT_TRUE(journal.Take().empty());
}

TEST(ObjectControl, PopFocus) {
    Journal journal;
    ObjectControl control;
    auto* gone = new Probe("gone", &journal);
    auto* queued = new Probe("queued", &journal);
    auto* plain = new Probe("plain", &journal);
    auto* selectable = new Probe("selectable", &journal, 0, 0, 10, 10, qel::kClassSelectable);
    for (Probe* probe : {gone, queued, plain, selectable}) control.Add(probe);
    EXPECT_EQ(control.PopFocus(), nullptr);  // empty
    // Each probe takes the focus and is pushed, so the stack holds plain, selectable, queued and
    // gone, with gone on top as the focus object.
    for (Probe* probe : {plain, selectable, queued, gone}) {
        probe->Focus = true;
        control.PushFocus();
    }
    queued->DeleteLater();
    // Deleting gone removes it from the stack and clears the focus object, which leaves 3 entries.
    delete gone;
    EXPECT_EQ(control.GetFocusStack().GetCount(), 3);
    EXPECT_EQ(control.PopFocus(), nullptr);  // queued for deletion: nothing changes
    EXPECT_EQ(control.GetFocusObject(), nullptr);
    // Popping a selectable object makes it both the selection and the focused object.
    EXPECT_EQ(control.PopFocus(), selectable);
    EXPECT_EQ(control.GetSelectObject(), selectable);
    EXPECT_TRUE(selectable->Focus);
    // plain is not selectable, so it takes the focus while the selection stays on selectable.
    EXPECT_EQ(control.PopFocus(), plain);
    EXPECT_EQ(control.GetFocusObject(), plain);
    EXPECT_EQ(control.GetSelectObject(), selectable);
}

TEST(ObjectControl, EnabledAndVisibleMoveBetweenLists) {
    Journal journal;
    ObjectControl control;
    Probe probe("a", &journal, 0, 0, 10, 10, qel::kClassSelectable);
    control.Add(&probe);
    // Disabling removes the probe from the update, input and selectable lists but keeps it in the
    // draw list.
    probe.Enabled = false;
    EXPECT_FALSE(InList(control, ObjectControl::kUpdateList, &probe));
    EXPECT_FALSE(InList(control, ObjectControl::kInputList, &probe));
    EXPECT_FALSE(InList(control, ObjectControl::kSelectableList, &probe));
    EXPECT_TRUE(InList(control, ObjectControl::kDrawList, &probe));
    probe.Enabled = true;
    probe.Enabled = true;  // unchanged: nothing reported, no second entry
    // Setting Enabled to its current value reports nothing, so each list holds the probe once.
    EXPECT_EQ(Members(control, ObjectControl::kUpdateList).size(), 1u);
    EXPECT_EQ(Members(control, ObjectControl::kSelectableList).size(), 1u);

    probe.Focus = true;
    probe.Visible = false;  // the focus goes with the visibility
    EXPECT_FALSE(probe.Focus);
    EXPECT_EQ(control.GetFocusObject(), nullptr);
    EXPECT_FALSE(InList(control, ObjectControl::kInputList, &probe));
    EXPECT_FALSE(InList(control, ObjectControl::kDrawList, &probe));
    probe.Visible = true;
    EXPECT_TRUE(InList(control, ObjectControl::kInputList, &probe));
    // The flag of OnObjectEvent decides input-list membership: false removes the probe and true
    // adds it again.
    control.OnObjectEvent(&probe, false);
    EXPECT_FALSE(InList(control, ObjectControl::kInputList, &probe));
    control.OnObjectEvent(&probe, true);
    EXPECT_TRUE(InList(control, ObjectControl::kInputList, &probe));
    // The stack-allocated probe is unlinked before the scope ends, which leaves the container with
    // no pointer to it.
    control.Unlink(&probe);
}

TEST(ObjectControl, DefaultVisualObjectIsUpdatedAndDrawnOnce) {
    ObjectControl control;
    auto* visual = new qel::VisualObject;
    control.Add(visual);
    // After one update the default VisualObject has left the update list, and its 0x01 class flag
    // is cleared with it.
    control.Update();
    EXPECT_FALSE(InList(control, ObjectControl::kUpdateList, visual));
    EXPECT_EQ(visual->ClassFlags & 0x01u, 0u);
    control.Update();
    // Drawing once hides the object and drops it from the draw list, yet it remains a child.
    visual->DrawObject();
    EXPECT_FALSE(visual->Visible);
    EXPECT_FALSE(InList(control, ObjectControl::kDrawList, visual));
    EXPECT_TRUE(control.IsMember(visual));
}

TEST(ObjectControl, UpdateReportOfAStrangerIsLogged) {
    qel::test::LogRecorder log;
    ObjectControl control;
    qel::EnumObject stranger(true);
    // An update report about a non-member changes no list and logs one error, whose text is
    // compared exactly.
    control.OnObjectUpdate(&stranger, true);
    EXPECT_TRUE(Members(control, ObjectControl::kUpdateList).empty());
    EXPECT_EQ(log.Errors(), std::vector<std::u16string>{u"一个被要求设置刷新属性的对象并不在这个对象控制器里"});
}

TEST(ObjectControl, TopMostAndBottomMostOrder) {
    ObjectControl control;
    // These are stack objects, so UnlinkAll at the end clears every owner and empties the
    // children, as Unlink does for a single object.
    Counted a, b, c;
    control.Add(&a);
    control.Add(&b);
    control.Add(&c);
    auto order = [&] { return Members(control, ObjectControl::kDrawList); };
    // TopMost moves c to the front: c, a, b.
    c.TopMost = true;
    EXPECT_EQ(order(), (std::vector<qel::Object*>{&c, &a, &b}));
    // BottomMost on b, which is already at the back, leaves the order unchanged.
    b.BottomMost = true;
    EXPECT_EQ(order(), (std::vector<qel::Object*>{&c, &a, &b}));
    b.TopMost = true;  // clears BottomMost and goes to the front
    EXPECT_FALSE(b.BottomMost);
    EXPECT_EQ(order(), (std::vector<qel::Object*>{&b, &c, &a}));
    c.TopMost = false;  // still asks to move to the front: behind the top-most ones
    EXPECT_EQ(order(), (std::vector<qel::Object*>{&b, &c, &a}));
    a.Visible = false;
    a.Visible = true;  // shown again: back of the drawing order
    EXPECT_EQ(order().back(), &a);
    control.UnlinkAll();
    EXPECT_EQ(a.Owner, nullptr);
    EXPECT_EQ(control.GetObjects().GetCount(), 0);
}

TEST(ObjectControl, NestedContainersAndClear) {
    int destroyed = 0;
    auto* outer = new ObjectControl;
    auto* inner = new ObjectControl;
    outer->Add(inner);
    inner->Add(new Counted(&destroyed));
    outer->Add(new Counted(&destroyed));
    EXPECT_TRUE(InList(*outer, ObjectControl::kContainerList, inner));
    // Deleting the outer container destroys its children recursively: the outer's Counted and the
    // one inside inner, 2 in all.
    delete outer;
    EXPECT_EQ(destroyed, 2);
}

TEST(ObjectControl, FindObjectSearchesNamesThenChildContainers) {
    Journal journal;
    ObjectControl control;
    auto* inner = new ObjectControl;
    auto* deep = new Probe("deep", &journal);
    auto* first = new Probe("twin", &journal);
    auto* second = new Probe("twin", &journal);
    inner->Add(deep);
    control.Add(first);
    control.Add(inner);
    control.Add(second);
    // Named children are searched from the back to the front before the child containers, so the
    // twin that was added last wins.
    EXPECT_EQ(control.FindObject(u"twin"), second);  // the last named child first
    // deep is found only through inner, after no direct child matched.
    EXPECT_EQ(control.FindObject(u"deep"), deep);
    EXPECT_EQ(control.FindObject(u"Deep"), nullptr);  // exact texts
    EXPECT_EQ(control.FindObject(u""), nullptr);
}

TEST(ObjectControl, FocusMovesBetweenChildrenAndUpTheChain) {
    Journal journal;
    ObjectControl outer;
    auto* inner = new ObjectControl;
    auto* a = new Probe("a", &journal);
    auto* b = new Probe("b", &journal);
    outer.Add(inner);
    inner->Add(a);
    inner->Add(b);
    std::vector<std::pair<qel::EventObject*, bool>> focus_calls;
    // OnFocus takes a plain function and a data pointer, so the captureless lambda reaches
    // focus_calls through the void pointer.
    a->OnFocus.Set([](void* calls, qel::EventObject* sender, bool focused) {
        static_cast<decltype(focus_calls)*>(calls)->emplace_back(sender, focused);
    }, &focus_calls);

    // Taking the focus makes a the focus object, drops it from the input list, moves it to the
    // front of the draw list, and passes the focus up, so that outer points at inner.
    a->Focus = true;
    EXPECT_EQ(inner->GetFocusObject(), a);
    EXPECT_FALSE(InList(*inner, ObjectControl::kInputList, a));
    EXPECT_EQ(Members(*inner, ObjectControl::kDrawList).front(), a);  // moved to the front
    EXPECT_TRUE(inner->Focus);
    EXPECT_EQ(outer.GetFocusObject(), inner);

    b->Focus = true;  // a loses it through its setter and returns to the input list
    EXPECT_FALSE(a->Focus);
    EXPECT_TRUE(InList(*inner, ObjectControl::kInputList, a));
    EXPECT_EQ(inner->GetFocusObject(), b);
    // Only a has a handler: one call when it gained the focus and one when b took it.
    EXPECT_EQ(focus_calls, (std::vector<std::pair<qel::EventObject*, bool>>{{a, true}, {a, false}}));

    inner->Focus = false;  // losing the focus clears it down the chain
    EXPECT_FALSE(b->Focus);
    EXPECT_EQ(inner->GetFocusObject(), nullptr);
    EXPECT_EQ(outer.GetFocusObject(), nullptr);
    // Losing the focus returns b to the input list.
    EXPECT_TRUE(InList(*inner, ObjectControl::kInputList, b));

    b->Enabled = false;
    b->Focus = true;  // a disabled object may take the focus; disabling takes it away again
    // The first false repeats the current value and does nothing; only the change from true to
    // false takes the focus away.
    b->Enabled = false;
    b->Enabled = true;
    b->Enabled = false;
    EXPECT_FALSE(b->Focus);
    EXPECT_EQ(inner->GetFocusObject(), nullptr);

    // An object added with the focus becomes the focus object.
    auto* c = new Probe("c", &journal);
    c->Focus = true;
    inner->Add(c);
    EXPECT_EQ(inner->GetFocusObject(), c);
    EXPECT_FALSE(InList(*inner, ObjectControl::kInputList, c));
}

// Handlers and closures that change the container while it visits one of its lists: no visit
// touches an object that left, none visits one twice or skips one. Run under the sanitizers.
struct VisitChange {
    // name becomes the test name suffix, and updates lists the journal that one Update is expected
    // to produce.
    const char* name;
    // What b does to a, to c or to itself when it is visited.
    std::function<void(ObjectControl& control, Probe* a, Probe* b, Probe* c)> change;
    std::vector<std::string> updates;  // the update calls that follow
};

class ContainerVisit : public testing::TestWithParam<VisitChange> {};

TEST_P(ContainerVisit, UpdateSurvivesChangesOfTheList) {
    Journal journal;
    ObjectControl control;
    auto probes = qel::test::AddProbes(control, journal, {"a", "b", "c"});
    Probe *a = probes[0], *b = probes[1], *c = probes[2];
    // b's reaction runs the case's change during its own update and declines every call.
    b->react = [&](const std::string& call) {
        if (call == "update") GetParam().change(control, a, b, c);
        return false;
    };
    // The update list is visited from the back to the front, so c is updated before b, and a after
    // it.
    control.Update();
    EXPECT_EQ(journal.Take(), GetParam().updates);
}

// An object that leaves before its turn is not updated, while removing the visiting object or one
// already visited does not stop the pass; objects added during the visit are not reached. Clear
// destroys c, b and a in that order.
INSTANTIATE_TEST_SUITE_P(
    ObjectControl, ContainerVisit,
    testing::Values(
        VisitChange{"DeletesItself", [](ObjectControl&, Probe*, Probe* b, Probe*) { delete b; },
                    {"c:update", "b:update", "b:destroyed", "a:update"}},
        VisitChange{"DeletesTheNextOne", [](ObjectControl& control, Probe* a, Probe*, Probe*) { control.Delete(a); },
                    {"c:update", "b:update", "a:destroyed"}},
        VisitChange{"DeletesItselfAndTheNextOne", [](ObjectControl&, Probe* a, Probe* b, Probe*) { delete a; delete b; },
                    {"c:update", "b:update", "a:destroyed", "b:destroyed"}},
        VisitChange{"DisablesTheNextOne", [](ObjectControl&, Probe* a, Probe*, Probe*) { a->Enabled = false; },
                    {"c:update", "b:update"}},
        VisitChange{"UnlinksTheNextOne",
                    [](ObjectControl& control, Probe* a, Probe*, Probe*) {
                        control.Unlink(a);
                        delete a;
                    },
                    {"c:update", "b:update", "a:destroyed"}},
        VisitChange{"DeletesTheOneBefore", [](ObjectControl&, Probe*, Probe*, Probe* c) { delete c; },
                    {"c:update", "b:update", "c:destroyed", "a:update"}},
        VisitChange{"AddsOneAndRemovesAndReAddsTheNext",
                    [](ObjectControl& control, Probe* a, Probe*, Probe*) {
                        control.Add(new Probe("new", nullptr));
                        a->Enabled = false;
                        a->Enabled = true;  // back at the end of the list: not visited again
                    },
                    {"c:update", "b:update"}},
        VisitChange{"ClearsTheContainer", [](ObjectControl& control, Probe*, Probe*, Probe*) { control.Clear(); },
                    {"c:update", "b:update", "c:destroyed", "b:destroyed", "a:destroyed"}}),
    [](const testing::TestParamInfo<VisitChange>& info) { return info.param.name; });

TEST(ObjectControl, APressHandlerDeletesItselfAndItsNeighbourAsItsLastAct) {
    // Runs once with b declining the press and once with b taking it; either way b's handler frees
    // a and b.
    for (bool taken : {false, true}) {
        Journal journal;
        ObjectControl control;
        auto probes = qel::test::AddProbes(control, journal, {"a", "b", "c"});
        Probe *a = probes[0], *b = probes[1];
        b->react = [a, b, taken](const std::string& call) {
            if (call != "down") return false;
            delete a;
            delete b;
            return taken;
        };
        // A mouse-down first sends a move to every probe from the back to the front; the down then
        // goes to c, which declines it, and to b, and a is gone before its turn. b's answer
        // becomes the result of the call.
        EXPECT_EQ(control.Proc_MouseLeftDown(500, 500, 0x20), taken);  // outside: no move is taken
        EXPECT_EQ(journal.Take(), (std::vector<std::string>{"c:move", "b:move", "a:move", "c:down", "b:down",
                                                             "a:destroyed", "b:destroyed"}));
        // Only c remains.
        EXPECT_EQ(control.GetObjects().GetCount(), 1);
    }
}

TEST(ObjectControl, ACheckClosureDeletesRadiosOfItsGroup) {
    ObjectControl control;
    auto* a = new qel::gui::RadioObject(1);
    auto* b = new qel::gui::RadioObject(1);
    auto* c = new qel::gui::RadioObject(1);
    control.Add(a);
    control.Add(b);
    control.Add(c);
    // Checking b unchecks a in the same group before any handler is set.
    a->Checked = true;
    b->Checked = true;
    struct Victims {
        qel::gui::RadioObject* self;
        qel::gui::RadioObject* other;
    } victims{b, a};
    // b, unchecked while c's check visits the radio list, takes a and itself away.
    b->OnChange.Set([](void* data, qel::gui::RadioObject*, bool checked) {
        auto* v = static_cast<Victims*>(data);
        if (checked) return;
        delete v->other;
        delete v->self;
    }, &victims);
    // Checking c unchecks b during the visit of the radio list; b's handler frees a and b, and the
    // visit still ends with c checked and alone in the list.
    c->Checked = true;
    EXPECT_TRUE(c->Checked);
    EXPECT_EQ(Members(control, ObjectControl::kRadioList), std::vector<qel::Object*>{c});
}

#include "engine/app/ObjectControl.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/app/BaseApplication.h"
#include "engine/app/EnumObject.h"
#include "engine/app/VisualObject.h"
#include "support/LogRecorder.h"

namespace {

using qel::ObjectControl;

// A visual object that counts its updates and drawings and reports its destruction.
class Probe : public qel::VisualObject {
public:
    explicit Probe(int* destroyed = nullptr) : destroyed_(destroyed) {}
    ~Probe() override {
        if (destroyed_ != nullptr) ++*destroyed_;
    }
    int updates = 0;
    void Update() override { ++updates; }

private:
    int* destroyed_;
};

bool InList(const ObjectControl& control, ObjectControl::ClassList list, const qel::Object* object) {
    for (const qel::Object* member : control.GetClassList(list))
        if (member == object) return true;
    return false;
}

}  // namespace

TEST(ObjectControl, ConstructionAndClassFlags) {
    ObjectControl control;
    EXPECT_EQ(control.name, u"ObjectControl");
    EXPECT_EQ(control.ClassFlags & 0x10u, 0x10u);
    qel::VisualObject visual;
    EXPECT_EQ(visual.ClassFlags, 0x03u);
    EXPECT_TRUE(visual.Visible);
    EXPECT_FALSE(visual.TopMost);
    EXPECT_FALSE(visual.BottomMost);
    EXPECT_FLOAT_EQ(visual.Alpha, 1.0f);
    EXPECT_EQ(qel::EnumObject(false).ClassFlags, 0u);
}

TEST(ObjectControl, DeleteLaterTwiceQueuesOnce) {
    int destroyed = 0;
    ObjectControl control;
    auto* probe = new Probe(&destroyed);
    control.Add(probe);
    probe->DeleteLater();
    probe->DeleteLater();
    control.DeleteLater(probe);
    EXPECT_EQ(control.GetDeleteQueue().size(), 1u);
    EXPECT_TRUE(control.IsMember(probe));  // still there until the next update
    control.Update();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(control.GetObjects().empty());
    EXPECT_TRUE(control.GetDeleteQueue().empty());
}

TEST(ObjectControl, DestroyingAChildUnlinksIt) {
    ObjectControl control;
    auto* probe = new Probe;
    control.Add(probe);
    control.SetFocusObject(probe);
    control.PushFocus();
    probe->DeleteLater();
    delete probe;  // also leaves the delete queue and the focus stack: no second delete
    EXPECT_TRUE(control.GetObjects().empty());
    EXPECT_TRUE(control.GetDeleteQueue().empty());
    EXPECT_TRUE(control.GetFocusStack().empty());
    EXPECT_EQ(control.GetFocusObject(), nullptr);
    for (int list = 0; list < ObjectControl::kClassListCount; ++list)
        EXPECT_TRUE(control.GetClassList(static_cast<ObjectControl::ClassList>(list)).empty());
    control.Update();
}

TEST(ObjectControl, UnlinkKeepsTheObject) {
    ObjectControl control;
    Probe probe;
    EXPECT_FALSE(control.Unlink(&probe));
    control.Add(&probe);
    EXPECT_EQ(probe.Owner, &control);
    control.SetSelectObject(&probe);
    probe.DeleteLater();
    EXPECT_TRUE(control.Unlink(&probe));
    EXPECT_EQ(probe.Owner, nullptr);
    EXPECT_EQ(control.GetSelectObject(), nullptr);
    EXPECT_TRUE(control.GetDeleteQueue().empty());
    control.Update();  // must not delete the unlinked object
    EXPECT_FALSE(control.Delete(&probe));
    EXPECT_FALSE(control.Delete(nullptr));
}

TEST(ObjectControl, EnabledMovesBetweenLists) {
    ObjectControl control;
    Probe probe;
    control.Add(&probe);
    EXPECT_TRUE(InList(control, ObjectControl::kUpdateList, &probe));
    EXPECT_TRUE(InList(control, ObjectControl::kDrawList, &probe));
    probe.Enabled = false;
    EXPECT_FALSE(InList(control, ObjectControl::kUpdateList, &probe));
    probe.Enabled = true;
    probe.Enabled = true;  // unchanged: nothing reported, no second entry
    EXPECT_EQ(control.GetClassList(ObjectControl::kUpdateList).size(), 1u);
    control.Unlink(&probe);
}

TEST(ObjectControl, DefaultVisualObjectIsUpdatedAndDrawnOnce) {
    ObjectControl control;
    auto* visual = new qel::VisualObject;
    control.Add(visual);
    control.Update();
    EXPECT_FALSE(InList(control, ObjectControl::kUpdateList, visual));
    EXPECT_EQ(visual->ClassFlags & 0x01u, 0u);
    visual->DrawObject();
    EXPECT_FALSE(visual->Visible);
    EXPECT_FALSE(InList(control, ObjectControl::kDrawList, visual));
    EXPECT_TRUE(control.IsMember(visual));
}

TEST(ObjectControl, UpdateReportOfAStrangerIsLogged) {
    qel::test::LogRecorder log;
    ObjectControl control;
    qel::EnumObject stranger(true);
    control.OnObjectUpdate(&stranger, true);
    EXPECT_TRUE(control.GetClassList(ObjectControl::kUpdateList).empty());
    EXPECT_EQ(log.Errors(), std::vector<std::u16string>{u"一个被要求设置刷新属性的对象并不在这个对象控制器里"});
}

TEST(ObjectControl, TopMostAndBottomMostOrder) {
    ObjectControl control;
    Probe a, b, c;
    control.Add(&a);
    control.Add(&b);
    control.Add(&c);
    auto order = [&] { return control.GetClassList(ObjectControl::kDrawList); };
    c.TopMost = true;
    EXPECT_EQ(order(), (std::vector<qel::Object*>{&c, &a, &b}));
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
}

TEST(ObjectControl, NestedContainersAndClear) {
    int destroyed = 0;
    auto* outer = new ObjectControl;
    auto* inner = new ObjectControl;
    outer->Add(inner);
    inner->Add(new Probe(&destroyed));
    outer->Add(new Probe(&destroyed));
    EXPECT_TRUE(InList(*outer, ObjectControl::kContainerList, inner));
    delete outer;
    EXPECT_EQ(destroyed, 2);
}

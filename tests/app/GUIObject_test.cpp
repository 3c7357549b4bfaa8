// Event, GUI and radio objects: their defaults, setters, reports to the owner and the hit test.
#include "engine/app/GUIObject.h"

#include <gtest/gtest.h>

#include <vector>

#include "Probes.h"
#include "engine/app/FlowControl.h"
#include "engine/app/ObjectControl.h"
#include "engine/app/RadioObject.h"
#include "engine/core/SystemPaths.h"
#include "engine/graphics/RenderState.h"

namespace {

using qel::GUIObject;
using qel::ObjectControl;
using qel::test::InList;
using qel::test::Journal;
using qel::test::Probe;

// Every expected value contains the bits 0x07 of the plain event object; the GUI object adds 0x40,
// and the radio object adds 0x80 on top of the GUI object's 0x47.
TEST(GUIObject, ClassFlagsOfTheHierarchy) {
    qel::EventObject event;
    GUIObject gui(1, 2, 3, 4);
    qel::gui::RadioObject radio(0);
    qel::FlowObject flow;
    qel::FlowControl control;
    ObjectControl container;
    struct Case {
        const qel::Object* object;
        unsigned flags;
    };
    for (const Case& c : {Case{&event, 0x07}, Case{&gui, 0x47}, Case{&radio, 0xC7}, Case{&flow, 0x0F},
                          Case{&control, 0x1F}, Case{&container, 0x57}})
        EXPECT_EQ(c.object->GetClassFlags(), c.flags);
    EXPECT_EQ(gui.name, u"GuiObject");
    EXPECT_FALSE(event.Focus);
    EXPECT_EQ(gui.Align, qel::vaNone);
    // Right and Bottom are derived from the constructor's 1, 2, 3, 4 as left plus width and top
    // plus height: 1 + 3 = 4 and 2 + 4 = 6.
    EXPECT_EQ(gui.Right, 4.0f);
    EXPECT_EQ(gui.Bottom, 6.0f);
    // The absolute position stays 0 until an owner's layout or SetParentPosition sets it.
    EXPECT_EQ(gui.AbsLeft, 0.0f);
    EXPECT_FALSE(gui.MouseOver);
    EXPECT_EQ(gui.GetClipRect(), qel::ClipRect{});
    EXPECT_EQ(radio.Group, 0);
    EXPECT_FALSE(radio.Checked);
    EXPECT_EQ(flow.FlowObjectState, qel::FlowObject::fosNone);
}

// A new GUI object takes the canvas size and the default font; a container without owner clips to
// the canvas.
TEST(GUIObject, TakesTheCanvasAndTheDefaultFont) {
    // The default font is checked by its address alone, so any object can fill that global slot.
    int font_stand_in = 0;
    qel::SetGlobalObject(qel::DefaultFontObject, &font_stand_in);
    qel::SetCanvasSize(640, 480);
    GUIObject gui;
    qel::FlowObject flow;
    // Both globals are reset right after construction so that later tests see no canvas and no
    // font; the objects have already taken their values.
    qel::SetCanvasSize(0, 0);
    qel::SetGlobalObject(qel::DefaultFontObject, nullptr);
    EXPECT_EQ(gui.Width, 640.0f);
    EXPECT_EQ(gui.Height, 480.0f);
    EXPECT_EQ(gui.Left, 0.0f);
    EXPECT_EQ(static_cast<void*>(gui.font), &font_stand_in);

    qel::SetCanvasSize(800, 600);
    flow.objects.Add(new GUIObject(1, 1, 5, 5));
    flow.objects.Update();
    qel::SetCanvasSize(0, 0);
    // The canvas was 800 by 600 when Update ran and is reset before this check, so the clip rect
    // is taken during the update.
    EXPECT_EQ(flow.objects.GetClipRect(), (qel::ClipRect{0, 0, 800, 600}));
    EXPECT_EQ(flow.objects.GetChildrenClipRect(), (qel::ClipRect{0, 0, 800, 600}));
    // The child gets the container's whole clip, not a rect cut down to its own 1, 1, 5, 5 bounds.
    auto* child = static_cast<GUIObject*>(*flow.objects.GetClassList(ObjectControl::kGUIList)->GetItem(0));
    EXPECT_EQ(child->GetClipRect(), (qel::ClipRect{0, 0, 800, 600}));
}

TEST(GUIObject, EventDefaultsTakeNothing) {
    qel::EventObject event;
    std::vector<std::pair<int, int>> events;
    event.OnEvent.Set([](void* seen, int a, int b) { static_cast<decltype(events)*>(seen)->emplace_back(a, b); },
                      &events);
    // The closure is called and the event is still offered on.
    EXPECT_FALSE(event.Proc_Event(3, 4));
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{3, 4}}));
    EXPECT_FALSE(event.Proc_MouseLeftDown(0, 0, 0));
    EXPECT_FALSE(event.Proc_KeyDown(1));
    EXPECT_FALSE(event.Proc_Char(u'a'));
    // Without an owner the focus is just kept.
    event.Focus = true;
    EXPECT_TRUE(event.Focus);
}

TEST(GUIObject, AlignAndPositionSettersReportToTheOwner) {
    Journal journal;
    ObjectControl control;
    control.Width = 300;
    control.Height = 200;
    auto* probe = new Probe("a", &journal, 5, 6, 40, 30);
    control.Add(probe);
    control.Update();
    // The layout starts clean, so every later dirty flag comes from the setter just called.
    ASSERT_FALSE(control.IsLayoutDirty());

    // The out-of-range values 15 and -1 both fall back to vaNone and do not mark the layout dirty.
    for (int bad : {15, -1}) {
        probe->Align = static_cast<qel::VAlign>(bad);
        EXPECT_EQ(probe->Align, qel::vaNone);
        EXPECT_FALSE(control.IsLayoutDirty());
    }
    probe->Left = 12;  // not aligned: stored and laid out again
    EXPECT_EQ(probe->Left, 12.0f);
    EXPECT_TRUE(control.IsLayoutDirty());
    control.Update();
    EXPECT_EQ(probe->AbsLeft, 12.0f);

    probe->Align = qel::vaBottomRight;
    EXPECT_TRUE(InList(control, ObjectControl::kAlignedList, probe));
    control.Update();
    // Bottom-right alignment in the 300-wide owner gives Left = 300 - 40 = 260.
    EXPECT_EQ(probe->Left, 260.0f);
    probe->Left = 10;  // ignored while aligned
    EXPECT_EQ(probe->Left, 260.0f);
    EXPECT_FALSE(control.IsLayoutDirty());
    probe->Width = 10;  // an aligned size change lays out again
    EXPECT_TRUE(control.IsLayoutDirty());
    control.Update();
    // After the width changes to 10, the layout gives Left = 300 - 10 = 290.
    EXPECT_EQ(probe->Left, 290.0f);

    // The centre setters bypass the alignment and tell nobody; the next layout places it again.
    probe->Width = 40;
    control.Update();
    // The centre setter subtracts half the size: 100 - 40 / 2 = 80.
    probe->CenterX = 100;
    EXPECT_EQ(probe->Left, 80.0f);
    EXPECT_EQ(probe->CenterX, 100.0f);
    EXPECT_FALSE(control.IsLayoutDirty());
    probe->CenterY = 50;
    // With height 30, Top = 50 - 30 / 2 = 35.
    EXPECT_EQ(probe->Top, 35.0f);

    probe->Align = qel::vaNone;
    // Once it leaves the aligned list, the Left setter stores values again.
    EXPECT_FALSE(InList(control, ObjectControl::kAlignedList, probe));
    probe->Left = 10;
    EXPECT_EQ(probe->Left, 10.0f);
}

TEST(GUIObject, HitTestTakesTheMoveThatEntersAndEndsTheHoverOnLeaving) {
    Journal journal;
    ObjectControl control;
    auto* probe = new Probe("a", &journal, 10, 20, 40, 30);
    control.Add(probe);
    control.Update();  // AbsLeft 10, AbsTop 20
    // Hovering then moves the focus to the probe, as checked after the moves.
    probe->focus_on_hover = true;
    std::vector<std::string> hover;
    auto record = [](void* seen, GUIObject* sender) {
        // The enter closure runs while MouseOver is still false and the leave closure while it is
        // still true, which is how one function tells the two apart.
        static_cast<std::vector<std::string>*>(seen)->push_back(sender->IsMouseOver() ? "leave" : "enter");
    };
    probe->OnMouseEnter.Set(record, &hover);
    probe->OnMouseLeave.Set(record, &hover);
    struct Move {
        int x, y;
        bool result, over;
    };
    // Only an enter takes the move; a leave ends the hover and takes nothing.
    const Move moves[] = {
        {9, 25, false, false},   // left of it
        {10, 20, true, true},    // the top-left corner is inside: entering
        {30, 30, false, true},   // a further move inside
        {49, 49, false, true},   // the last pixel inside
        {50, 30, false, false},  // the right edge is outside: leaving
        {20, 49, true, true},
        {20, 50, false, false},  // the bottom edge is outside
        {20, 60, false, false},
    };
    for (const Move& move : moves) {
        // The qualified call skips the probe's override and runs GUIObject's hit test, which is
        // half-open: x in [10, 50) and y in [20, 50) from AbsLeft 10, AbsTop 20 and size 40 by 30.
        EXPECT_EQ(probe->GUIObject::Proc_MouseMove(move.x, move.y, 1), move.result) << move.x << "," << move.y;
        EXPECT_EQ(probe->MouseOver, move.over) << move.x << "," << move.y;
    }
    EXPECT_EQ(hover, (std::vector<std::string>{"enter", "leave", "enter", "leave"}));
    EXPECT_TRUE(probe->Focus);  // set by hovering
    // Hover focus is also recorded as the owner's focus object.
    EXPECT_EQ(control.GetFocusObject(), probe);

    // A new owner starts without hover.
    probe->GUIObject::Proc_MouseMove(20, 30, 1);
    ObjectControl other;
    // The move just above left the probe hovered; adding it to another owner clears MouseOver.
    other.Add(probe);
    EXPECT_FALSE(probe->MouseOver);
}

TEST(GUIObject, AnEnterClosureMayDeleteItsSender) {
    Journal journal;
    ObjectControl control;
    auto* probe = new Probe("a", &journal, 0, 0, 40, 30);
    control.Add(probe);
    probe->OnMouseEnter.Set([](void*, GUIObject* sender) { delete sender; }, nullptr);
    // The container routes the move to the probe, which logs it and enters; the enter closure
    // deletes the probe, and the move still counts as taken.
    EXPECT_TRUE(control.Proc_MouseMove(5, 5, 1));
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"a:move", "a:destroyed"}));
    // Destroying the probe also removes it from its owner's list.
    EXPECT_EQ(control.GetObjects().GetCount(), 0);
}

TEST(GUIObject, ParentPositionAndClipRect) {
    GUIObject gui(3, 4, 10, 10);
    // The absolute position is the parent's offset plus the probe's own: 100.5 + 3 = 103.5 and 50
    // + 4 = 54.
    gui.SetParentPosition(100.5f, 50);
    EXPECT_EQ(gui.AbsLeft, 103.5f);
    EXPECT_EQ(gui.AbsTop, 54.0f);
    // The clip rect is stored exactly as given and is not cut to the object's own bounds.
    gui.SetClipRect({1, 2, 3, 4});
    EXPECT_EQ(gui.GetClipRect(), (qel::ClipRect{1, 2, 3, 4}));
}

TEST(RadioObject, CheckingUnchecksTheRestOfItsGroup) {
    ObjectControl control;
    auto* a = new qel::gui::RadioObject(1);
    auto* b = new qel::gui::RadioObject(1);
    auto* other_group = new qel::gui::RadioObject(2);
    // Group -1 belongs to no group, so checking one of these never unchecks another.
    auto* none_1 = new qel::gui::RadioObject(-1);
    auto* none_2 = new qel::gui::RadioObject(-1);
    for (auto* radio : {a, b, other_group, none_1, none_2}) control.Add(radio);
    std::vector<std::pair<qel::gui::RadioObject*, bool>> changes;
    auto record = [](void* seen, qel::gui::RadioObject* sender, bool checked) {
        static_cast<decltype(changes)*>(seen)->emplace_back(sender, checked);
    };
    for (auto* radio : {a, b, other_group, none_1, none_2}) radio->OnChange.Set(record, &changes);

    // Each real change calls OnChange with the sender and its new state.
    a->Checked = true;
    other_group->Checked = true;
    // a is unchecked, and reported, before b's own change is reported.
    b->Checked = true;  // a goes, the other group stays
    EXPECT_FALSE(a->Checked);
    EXPECT_TRUE(other_group->Checked);
    EXPECT_EQ(changes, (std::vector<std::pair<qel::gui::RadioObject*, bool>>{
                           {a, true}, {other_group, true}, {a, false}, {b, true}}));
    changes.clear();

    none_1->Checked = true;
    // none_1 stays checked because group -1 has no members to clear.
    none_2->Checked = true;  // group -1 unchecks nobody
    EXPECT_TRUE(none_1->Checked);
    EXPECT_TRUE(b->Checked);
    // Setting the value it already has calls no closure.
    b->Checked = true;  // unchanged: no closure
    b->Checked = false;
    EXPECT_EQ(changes, (std::vector<std::pair<qel::gui::RadioObject*, bool>>{
                           {none_1, true}, {none_2, true}, {b, false}}));
}

}  // namespace

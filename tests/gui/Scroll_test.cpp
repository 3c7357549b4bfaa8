// Scroll bars, scroll boxes and track bars: ball geometry, press zones and drags as the window
// delivers them, scroll ranges, smooth scrolling and the thumb read back.
#include "engine/gui/ScrollBar.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestSkin.h"
#include "engine/app/FlowObject.h"
#include "engine/graphics/RenderState.h"
#include "engine/gui/Panel.h"
#include "engine/gui/ScrollBox.h"
#include "engine/gui/TrackBar.h"
#include "support/GLContext.h"
#include "support/LogRecorder.h"

namespace qel::gui {
namespace {

// A horizontal bar at the canvas origin, range 0 to 100.
struct Bar {
    explicit Bar(float length, int page, int position = 0) : bar(0, 0, length, 15, sbkHorizontal) {
        bar.SetParentPosition(0, 0);
        bar.PageSize = page;
        bar.Position = position;
        bar.OnChange = MethodBinding<void(ScrollBar*, int32_t)>(
            [](void* c, ScrollBar*, int32_t) { ++*static_cast<int*>(c); }, &changes);
    }
    bool Press(int p) {
        bar.Proc_MouseMove(p, 5, 0);
        return bar.Proc_MouseLeftDown(p, 5, 0x30);
    }
    ScrollBar bar;
    int changes = 0;
};

TEST(ScrollBar, BallGeometry) {
    struct Case {
        float length;
        int page, position;
        int ball_length;
        float max_select;
        int ball_offset;
    } cases[] = {
        {200, 10, 0, 15, 140, 0},
        {200, 10, 50, 15, 140, 70},     // the ball spans x 85 to 115
        {200, 10, 100, 15, 140, 140},
        {200, 102, 50, 155, 0, 0},      // the page fills the track
        {200, 101, 50, 156, -1, 0},     // a page of range + 1: the ball stays at the start
        {40, 10, 50, 0, -5, 0},         // a bar under 45 pixels
        {200, 0, 50, 0, 155, 77},       // only the caps show
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.page << " " << c.position);
        Bar b(c.length, c.page, c.position);
        EXPECT_EQ(b.bar.GetBallLength(), c.ball_length);
        EXPECT_EQ(b.bar.GetMaxSelect(), c.max_select);
        EXPECT_EQ(b.bar.GetBallOffset(), c.ball_offset);
    }
}

TEST(ScrollBar, PressZones) {
    struct Case {
        int start, press, position;
        bool drags;
    } cases[] = {
        {50, 3, 49, false},    // the left end: one step down
        {50, 197, 51, false},  // the right end: one step up
        {50, 50, 40, false},   // the track before the ball: a page down
        {50, 150, 60, false},  // the track after the ball: a page up
        {50, 100, 50, true},   // the ball
        {0, 3, 0, false},      // never below Min
        {100, 197, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        Bar b(200, 10, c.start);
        EXPECT_TRUE(b.Press(c.press));
        EXPECT_EQ(b.bar.GetPosition(), c.position);
        EXPECT_EQ(b.bar.IsDragging(), c.drags);
        EXPECT_TRUE(b.bar.IsFocused());
    }
    Bar b(200, 10, 50);
    b.bar.Proc_MouseMove(300, 5, 0);
    EXPECT_FALSE(b.bar.Proc_MouseLeftDown(300, 5, 0)) << "not over the bar";
}

TEST(ScrollBar, DragMovesThePositionWithTheBall) {
    Bar b(200, 10, 50);
    ASSERT_TRUE(b.Press(100));  // 30 pixels into the ball at 70
    EXPECT_TRUE(b.bar.Proc_MouseMove(400, 5, 0));
    EXPECT_EQ(b.bar.GetPosition(), 100) << "the far end reaches the maximum";
    b.bar.Proc_MouseMove(30 + 28, 5, 0);  // offset 28 of 140: 101 x 0.2
    EXPECT_EQ(b.bar.GetPosition(), 20);
    b.bar.Proc_MouseMove(-100, 5, 0);
    EXPECT_EQ(b.bar.GetPosition(), 0);
    EXPECT_TRUE(b.bar.Proc_MouseLeftUp(0, 5, 0));
    EXPECT_FALSE(b.bar.Proc_MouseLeftUp(0, 5, 0));
    b.bar.Proc_MouseMove(150, 5, 0);
    EXPECT_EQ(b.bar.GetPosition(), 0) << "no drag after the release";
}

TEST(ScrollBar, BallWithNowhereToGoIsNotDragged) {
    test::LogRecorder log;
    struct Case {
        float length;
        int page, grab;
    } cases[] = {{200, 102, 100}, {200, 101, 100}, {40, 10, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.page);
        Bar b(c.length, c.page, 50);
        ASSERT_TRUE(b.Press(c.grab));
        ASSERT_TRUE(b.bar.IsDragging());
        for (int x : {0, 10, c.grab + 30, 500}) {
            EXPECT_TRUE(b.bar.Proc_MouseMove(x, 5, 0));
            EXPECT_EQ(b.bar.GetPosition(), 50);
            EXPECT_EQ(b.bar.GetBallOffset(), 0);
        }
        EXPECT_EQ(b.changes, 0);
    }
    EXPECT_TRUE(log.Lines().empty());
}

TEST(ScrollBar, RangeSettersKeepThePositionQuietly) {
    Bar b(200, 10, 50);
    b.bar.Max = 30;
    EXPECT_EQ(b.bar.GetPosition(), 30);
    b.bar.Position = 30;
    b.bar.Min = 40;
    EXPECT_EQ(b.bar.GetMin(), 30) << "Min no higher than Max";
    EXPECT_EQ(b.changes, 0);
    b.bar.Kind = 1;
    EXPECT_EQ(b.bar.GetWidth(), 15);
    b.bar.Kind = 7;
    EXPECT_FALSE(b.bar.OnDraw);
}

// A 300 x 200 box at (50, 50) in a flow object's container.
struct BoxScreen {
    BoxScreen() {
        box = new ScrollBox(50, 50, 300, 200);
        flow.objects.Add(box);
    }
    GUIObject* AddChild(float left, float top, float width, float height) {
        auto* child = new GUIObject(left, top, width, height);
        box->AddObject(child);
        return child;
    }
    void Update() { flow.objects.Update(); }
    FlowObject flow;
    ScrollBox* box;
};

TEST(ScrollBox, RangesFromTheChildren) {
    struct Case {
        float child_width, child_height;
        int vertical_max, horizontal_max;
        bool vertical, horizontal;
    } cases[] = {
        {100, 150, 0, 0, false, false},
        {100, 600, 400, 15, true, false},
        {500, 600, 415, 215, true, true},
        {500, 100, 15, 200, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.child_width << " x " << c.child_height);
        BoxScreen s;
        s.AddChild(0, 0, c.child_width, c.child_height);
        s.Update();
        EXPECT_EQ(s.box->vertical_bar.GetMax(), c.vertical_max);
        EXPECT_EQ(s.box->horizontal_bar.GetMax(), c.horizontal_max);
        EXPECT_EQ(s.box->vertical_bar.IsVisible(), c.vertical);
        EXPECT_EQ(s.box->horizontal_bar.IsVisible(), c.horizontal);
        if (c.vertical) {
            EXPECT_EQ(s.box->vertical_bar.GetHeight(), c.horizontal ? 185 : 200);
        }
    }
}

TEST(ScrollBox, RemovedRowsShrinkTheRangeAtTheNextLayout) {
    BoxScreen s;
    std::vector<GUIObject*> rows;
    for (int i = 0; i < 10; ++i) rows.push_back(s.AddChild(0, float(i) * 60, 200, 60));
    s.Update();
    EXPECT_EQ(s.box->vertical_bar.GetMax(), 400);
    s.box->SetOffsetY(400);
    for (int i = 9; i >= 5; --i) s.box->Delete(rows[std::size_t(i)]);
    s.Update();
    EXPECT_EQ(s.box->vertical_bar.GetMax(), 100);
    EXPECT_EQ(s.box->GetTargetY(), 100) << "the view follows the shorter range";
    for (int i = 4; i >= 2; --i) s.box->Delete(rows[std::size_t(i)]);
    s.Update();
    EXPECT_FALSE(s.box->vertical_bar.IsVisible());
}

TEST(ScrollBox, ScrollByArrivesExactlyInStepsOfAtLeastAPixel) {
    BoxScreen s;
    s.AddChild(0, 0, 100, 1000);
    s.Update();
    s.box->ScrollBy(0, 64);
    s.box->ScrollBy(0, 64);
    EXPECT_EQ(s.box->GetTargetY(), 128);
    float last = s.box->GetOffsetY();
    int frames = 0;
    while (s.box->GetOffsetY() != 128 && frames < 1000) {
        s.box->StepScroll();
        EXPECT_GE(s.box->GetOffsetY() - last, 1.0f);
        last = s.box->GetOffsetY();
        ++frames;
    }
    EXPECT_EQ(s.box->GetOffsetY(), 128.0f);
    EXPECT_LT(frames, 40) << "it accelerates";
    s.box->StepScroll();
    EXPECT_EQ(s.box->GetOffsetY(), 128.0f) << "and stays";
    s.box->ScrollBy(0, 10000);
    EXPECT_EQ(s.box->GetTargetY(), 800) << "clamped to the range";
}

TEST(ScrollBox, FocusBringsAChildIntoView) {
    BoxScreen s;
    GUIObject* top = s.AddChild(0, 0, 100, 50);
    GUIObject* below = s.AddChild(0, 500, 100, 50);
    GUIObject* partly = s.AddChild(0, 180, 100, 50);
    s.Update();
    below->Focus = true;
    EXPECT_EQ(s.box->GetTargetY(), 350) << "its bottom edge at the box's bottom edge";
    s.box->SetOffsetY(350);
    partly->Focus = true;
    EXPECT_EQ(s.box->GetTargetY(), 180) << "wholly above the view: its top at the top";
    s.box->SetOffsetY(100);
    top->Focus = true;
    EXPECT_EQ(s.box->GetTargetY(), 0);
    s.box->SetOffsetY(0);
    partly->Focus = true;
    EXPECT_EQ(s.box->GetTargetY(), 0) << "partly visible: no scroll";
}

TEST(ScrollBox, WheelAndKeysScroll) {
    BoxScreen s;
    s.AddChild(0, 0, 100, 1000);
    s.Update();
    s.flow.Proc_MouseMove(100, 100, 0);
    EXPECT_TRUE(s.flow.Proc_MouseWheel(100, 100, -120));
    EXPECT_EQ(s.box->GetTargetY(), 32);
    EXPECT_TRUE(s.box->Proc_KeyDown(82));
    EXPECT_EQ(s.box->GetTargetY(), 96);
    EXPECT_TRUE(s.box->Proc_JoystickDown(1));
    EXPECT_EQ(s.box->GetTargetY(), 32);
    s.flow.Proc_MouseMove(600, 500, 0);
    EXPECT_FALSE(s.box->Proc_MouseWheel(600, 500, -120));
}

// Rows 40 high that take the focus on hover, the pointer standing on the second (content y 60):
// once a scroll the wheel started stands, the row under the pointer has the hover and the focus,
// and no row it passed on the way took them; a key heard by the box, before or after the wheel,
// leaves the hover where the pointer's last move put it.
TEST(ScrollBox, TheHoverFollowsAWheelScrollOnceItStands) {
    enum Input { Wheel, Key, WheelThenKey };
    struct Case {
        const char* name;
        Input input;
        int hovered;  // the row with the hover and the focus once the view stands
    } cases[] = {
        {"wheel", Wheel, 3},  // 96 pixels down: content y 156
        {"key", Key, 1},
        {"wheel, then a key", WheelThenKey, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxScreen s;
        std::vector<GUIObject*> rows;
        std::vector<GUIObject*> entered;
        for (int i = 0; i < 20; ++i) {
            GUIObject* row = s.AddChild(0, float(40 * i), 200, 40);
            row->focus_on_hover = true;
            row->OnMouseEnter = MethodBinding<void(GUIObject*)>(
                [](void* seen, GUIObject* sender) { static_cast<std::vector<GUIObject*>*>(seen)->push_back(sender); },
                &entered);
            rows.push_back(row);
        }
        s.Update();
        s.flow.Proc_MouseMove(100, 110, 0);
        ASSERT_TRUE(rows[1]->IsMouseOver());
        entered.clear();
        if (c.input != Key) {
            for (int notch = 0; notch < 3; ++notch) s.flow.Proc_MouseWheel(100, 110, -120);
        }
        if (c.input != Wheel) s.box->Proc_KeyDown(82);
        for (int frame = 0; frame < 200 && s.box->GetOffsetY() != s.box->GetTargetY(); ++frame) {
            s.box->StepScroll();
            s.Update();
        }
        s.Update();
        ASSERT_EQ(s.box->GetOffsetY(), s.box->GetTargetY());
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(rows[size_t(i)]->IsMouseOver(), i == c.hovered) << "row " << i;
            EXPECT_EQ(rows[size_t(i)]->IsFocused(), i == c.hovered) << "row " << i;
        }
        const std::vector<GUIObject*> wanted = c.hovered == 1 ? std::vector<GUIObject*>{}
                                                              : std::vector<GUIObject*>{rows[size_t(c.hovered)]};
        EXPECT_EQ(entered, wanted);
    }
}

struct TrackCase {
    float width;
    int drag_to;  // pixels right of the bar's left edge
    int position;
};

// A child that fills its rectangle in opaque white.
class Block : public GUIObject {
public:
    Block(float left, float top, float width, float height) : GUIObject(left, top, width, height) {}
    void Draw() override {
        UnbindAllTextures();
        glColor4f(1, 1, 1, 1);
        glBegin(GL_QUADS);
        glVertex2f(0, 0);
        glVertex2f(GetWidth(), 0);
        glVertex2f(GetWidth(), GetHeight());
        glVertex2f(0, GetHeight());
        glEnd();
    }
};

class ScrollBoxDraw : public test::GLTest {};

// A box whose rows were laid out before its container placed it (as a screen builds its list
// and scrolls it before it is shown) clips its rows to where it is drawn.
TEST_F(ScrollBoxDraw, RowsAreClippedToTheBoxWhereItIsDrawn) {
    FlowObject flow;
    auto* holder = new Panel(100, 50, 400, 400, 0);
    flow.objects.Add(holder);
    auto* box = new ScrollBox(50, 100, 200, 100);
    box->SetStyle(0);
    holder->Add(box);
    for (int row = 0; row < 10; ++row) box->Add(new Block(0, float(row * 30), 150, 20));
    box->RefreshLayout();
    box->SetOffsetY(float(box->vertical_bar.GetMax()));  // the content from y 190 to 290 in view
    flow.objects.Update();
    holder->DrawObject();
    // The box covers canvas rows 150 to 249; the row at 180 to 200 of the content straddles its
    // top edge, and the last row (270 to 290) ends on its bottom edge.
    EXPECT_EQ(test::ReadCanvasPixel(160, 149)[3], 0) << "above the box";
    EXPECT_EQ(test::ReadCanvasPixel(160, 150)[3], 255) << "the straddling row inside the box";
    EXPECT_EQ(test::ReadCanvasPixel(160, 249)[3], 255) << "the last row's bottom";
    EXPECT_EQ(test::ReadCanvasPixel(160, 250)[3], 0) << "below the box";
}

TEST(TrackBar, DragFollowsTheTrack) {
    const TrackCase cases[] = {{108, 54, 5}, {108, 0, 0}, {108, 104, 10}, {108, 300, 10}, {108, -50, 0}, {8, 54, 3}};
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.drag_to);
        TrackBar track(0, 0, c.width, 4);
        track.SetParentPosition(0, 0);
        track.Max = 10;
        track.Position = 3;
        track.Proc_MouseMove(1, 1, 0);
        ASSERT_TRUE(track.Proc_MouseLeftDown(1, 1, 0x30));
        EXPECT_EQ(track.GetPosition(), 3) << "the press alone moves nothing";
        EXPECT_TRUE(track.Proc_MouseMove(c.drag_to, 1, 0));
        EXPECT_EQ(track.GetPosition(), c.position);
        EXPECT_TRUE(track.Proc_MouseLeftUp(c.drag_to, 1, 0));
    }
}

TEST(TrackBar, SettersClampAndReport) {
    TrackBar track(0, 0, 108, 16);
    EXPECT_FALSE(track.IsVertical());
    EXPECT_TRUE(TrackBar(0, 0, 16, 16).IsVertical());
    std::vector<int> changes;
    track.OnChange = MethodBinding<void(TrackBar*, int32_t)>(
        [](void* v, TrackBar*, int32_t p) { static_cast<std::vector<int>*>(v)->push_back(p); }, &changes);
    track.Max = 10;
    track.Position = 20;
    track.Position = 30;  // clamped to the same 10, still reported
    track.Max = 4;        // the position follows the new maximum
    EXPECT_EQ(changes, (std::vector<int>{10, 10, 4}));
}

class TrackBarDraw : public test::GLTest {
protected:
    test::TestSkin skin_;
};

TEST_F(TrackBarDraw, ThumbSitsOnThePosition) {
    TrackBar track(0, 10, 108, 16);
    track.Max = 10;
    track.Position = 10;
    track.DrawObject();  // the thumb at (96, -4) of the bar: canvas x 96 to 104, y 6 to 14
    EXPECT_EQ(test::ReadCanvasPixel(97, 7)[3], 255);
    EXPECT_EQ(test::ReadCanvasPixel(95, 7)[3], 0);
    EXPECT_EQ(test::ReadCanvasPixel(50, 7)[3], 0);
    EXPECT_EQ(test::ReadCanvasPixel(50, 15)[3], 255) << "the track from y 4 to height - 4";
    EXPECT_EQ(test::ReadCanvasPixel(50, 22)[3], 0);
}

}  // namespace
}  // namespace qel::gui

// Layout, positions, clipping, drawing order, centring and keyboard selection of the container.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Probes.h"
#include "engine/app/ObjectControl.h"

namespace {

using qel::GUIObject;
using qel::ObjectControl;
using qel::test::InList;
using qel::test::Journal;
using qel::test::Probe;

// Compared field by field with the defaulted ==, so the checks need exact float equality; expected
// values such as 289.5 and 269.5 are sums of halves, which floats hold exactly.
struct Rect {
    float left, top, width, height;
    bool operator==(const Rect&) const = default;
};

Rect RectOf(const GUIObject& object) { return {object.Left, object.Top, object.Width, object.Height}; }

// Lets gtest print both Rects when an EXPECT_EQ on them fails.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.left << ", " << r.top << ", " << r.width << ", " << r.height << ")";
}

// The object aligned last docks first, at the outer edge; the client takes what is left.
TEST(ObjectControlLayout, DocksTopLeftRightClientAndACorner) {
    Journal journal;
    ObjectControl control;
    control.Width = 400;
    control.Height = 300;
    // Every probe starts at (7, 7) and is 1 wide or 1 high in the direction that docking
    // stretches, so any result that keeps those numbers shows that the alignment did not apply.
    auto make = [&](const char* tag, float width, float height, qel::VAlign align) {
        auto* probe = new Probe(tag, &journal, 7, 7, width, height);
        probe->Align = align;
        control.Add(probe);
        return probe;
    };
    // Added as top, left, right, client, client 2, corner, bottom; the edge docks run in reverse
    // order (bottom, right, left, top) and the clients share what is left afterwards.
    Probe* top = make("top", 1, 20, qel::vaTop);
    Probe* left = make("left", 30, 1, qel::vaLeft);
    Probe* right = make("right", 40, 1, qel::vaRight);
    Probe* client = make("client", 1, 1, qel::vaClient);
    Probe* second_client = make("client 2", 1, 1, qel::vaClient);
    Probe* corner = make("corner", 50, 25, qel::vaBottomRight);
    Probe* bottom = make("bottom", 1, 10.5f, qel::vaBottom);
    control.Update();
    // Bottom docks first across the full 400: its top is 300 - 10.5 = 289.5, which leaves 400 x
    // 289.5 for the rest.
    EXPECT_EQ(RectOf(*bottom), (Rect{0, 289.5f, 400, 10.5f}));
    // Right takes 40 from the remaining width: left 400 - 40 = 360, height 289.5.
    EXPECT_EQ(RectOf(*right), (Rect{360, 0, 40, 289.5f}));
    EXPECT_EQ(RectOf(*left), (Rect{0, 0, 30, 289.5f}));
    // Top docks last, between left and right: left 30 and width 400 - 30 - 40 = 330.
    EXPECT_EQ(RectOf(*top), (Rect{30, 0, 330, 20}));
    // The client met first (the later one) docks; a further one fills the container.
    EXPECT_EQ(RectOf(*second_client), (Rect{30, 20, 330, 269.5f}));
    // The docking client's 269.5 is 289.5 - 20 under the top strip; the earlier client comes after
    // the remainder is taken and covers the whole 400 x 300 from the origin.
    EXPECT_EQ(RectOf(*client), (Rect{0, 0, 400, 300}));
    // A fixed corner ignores the docks and is placed against the whole container: 400 - 50 = 350
    // and 300 - 25 = 275, so it overlaps the bottom strip.
    EXPECT_EQ(RectOf(*corner), (Rect{350, 275, 50, 25}));
    EXPECT_EQ(second_client->AbsLeft, 30.0f);
    // A completed Update clears the dirty flag; deleting an aligned child sets it again.
    EXPECT_FALSE(control.IsLayoutDirty());

    control.Delete(top);  // an aligned object leaving lays out again
    EXPECT_TRUE(control.IsLayoutDirty());
    control.Update();
    // Without the top strip the client grows up to 0 and takes the full 289.5 above the bottom
    // strip.
    EXPECT_EQ(RectOf(*second_client), (Rect{30, 0, 330, 289.5f}));
}

TEST(ObjectControlLayout, FixedPlacesAreCutToWholePixels) {
    struct Case {
        qel::VAlign align;
        float width;
        float left, top;
    };
    // In a container of 401 x 301; the objects are 25 high.
    const Case cases[] = {
        {qel::vaTopLeft, 50, 0, 0},        {qel::vaTopRight, 50, 351, 0},      {qel::vaBottomLeft, 50, 0, 276},
        {qel::vaBottomRight, 50, 351, 276}, {qel::vaTopCenter, 50, 175, 0},    {qel::vaLeftMiddle, 50, 0, 138},
        {qel::vaRightMiddle, 50, 351, 138}, {qel::vaBottomCenter, 50, 175, 276}, {qel::vaCenter, 50, 175, 138},
        {qel::vaTopRight, 411.5f, -10, 0},  // cut toward zero
    };
    for (const Case& c : cases) {
        Journal journal;
        ObjectControl control;
        control.Width = 401;
        control.Height = 301;
        // Only the width varies between cases and the height stays 25; the start at (3, 3) must be
        // replaced by the fixed place.
        auto* probe = new Probe("a", &journal, 3, 3, c.width, 25);
        control.Add(probe);
        // Align is set after Add, which shows that an alignment set on a child that is already in
        // the container still applies at the next Update.
        probe->Align = c.align;
        control.Update();
        // Centred places cut the half: (401 - 50) / 2 = 175.5 becomes 175 and (301 - 25) / 2 =
        // 138. The oversized case gives 401 - 411.5 = -10.5, which is cut to -10 and not floored
        // to -11. Streaming c.align names the failing case.
        EXPECT_EQ(RectOf(*probe), (Rect{c.left, c.top, c.width, 25})) << c.align;
    }
}

TEST(ObjectControlLayout, PositionsAndClipRectsOfNestedContainers) {
    Journal journal;
    ObjectControl outer;
    auto* inner = new ObjectControl;
    inner->Left = 100;
    inner->Top = 50;
    inner->Width = 80;
    inner->Height = 60;
    auto* probe = new Probe("a", &journal, 10, 5, 20, 20);
    inner->Add(probe);
    outer.Add(inner);
    // Update walks into the child container, so the probe's absolute position is the inner 100
    // plus its own 10.
    outer.Update();
    EXPECT_EQ(inner->AbsLeft, 100.0f);
    EXPECT_EQ(probe->AbsLeft, 110.0f);
    EXPECT_EQ(probe->AbsTop, 55.0f);
    EXPECT_EQ(probe->GetClipRect(), outer.GetChildrenClipRect());  // the outer clip passed on

    // ResetLayout comes before the next Update so that the layout runs again with clip_children;
    // the probe's clip then becomes the inner rectangle at its absolute place.
    inner->clip_children = true;
    inner->ResetLayout();
    outer.Update();
    EXPECT_EQ(probe->GetClipRect(), (qel::ClipRect{100, 50, 80, 60}));

    // Moving the inner container reaches the positions inside it at the next update.
    inner->Left = 200.7f;
    outer.Update();
    // Positions keep the fraction (200.7 + 10 = 210.7), while the left of the clip rectangle is
    // cut to the whole pixel 200.
    EXPECT_EQ(probe->AbsLeft, 210.7f);
    EXPECT_EQ(probe->GetClipRect(), (qel::ClipRect{200, 50, 80, 60}));
}

// One parameter of the drawing-order suite: name becomes the test name suffix, move rearranges the
// probes a to d that were added in that order, and order is the expected draw list.
struct OrderMove {
    const char* name;
    std::function<void(ObjectControl& control, qel::Object* a, qel::Object* b, qel::Object* c, qel::Object* d)> move;
    std::string order;  // the drawing order afterwards, front first
};

class DrawingOrder : public testing::TestWithParam<OrderMove> {};

TEST_P(DrawingOrder, MovesWithinTheDrawList) {
    Journal journal;
    ObjectControl control;
    // The draw list keeps the order of adding with the front first, as the Added case expects.
    auto probes = qel::test::AddProbes(control, journal, {"a", "b", "c", "d"});
    GetParam().move(control, probes[0], probes[1], probes[2], probes[3]);
    std::string order;
    // Each tag is one letter, so joining them spells the order.
    for (qel::Object* object : qel::test::Members(control, ObjectControl::kDrawList))
        order += static_cast<Probe*>(object)->tag();
    EXPECT_EQ(order, GetParam().order);
}

// A null target: both MoveBefore and MoveAfter with it put the object at the front, as the
// expected cabd shows.
qel::Object* const kStranger = nullptr;  // not in the draw list

// MoveUp shifts an object one place toward the front and MoveDown one place toward the back; at
// the end it faces, either leaves the list alone. MoveBefore(d, b) puts d just ahead of b,
// MoveAfter(d, a) puts it just behind a, and moving the front object a before c keeps it in front.
INSTANTIATE_TEST_SUITE_P(
    ObjectControl, DrawingOrder,
    testing::Values(
        OrderMove{"Added", [](auto&, auto, auto, auto, auto) {}, "abcd"},
        OrderMove{"MoveUp", [](ObjectControl& o, auto, auto, auto c, auto) { o.MoveUp(c); }, "acbd"},
        OrderMove{"MoveUpTheFront", [](ObjectControl& o, auto a, auto, auto, auto) { o.MoveUp(a); }, "abcd"},
        OrderMove{"MoveDown", [](ObjectControl& o, auto, auto b, auto, auto) { o.MoveDown(b); }, "acbd"},
        OrderMove{"MoveDownTheBack", [](ObjectControl& o, auto, auto, auto, auto d) { o.MoveDown(d); }, "abcd"},
        OrderMove{"MoveBefore", [](ObjectControl& o, auto, auto b, auto, auto d) { o.MoveBefore(d, b); }, "adbc"},
        OrderMove{"MoveBeforeKeepsTheFront", [](ObjectControl& o, auto a, auto, auto c, auto) { o.MoveBefore(a, c); },
                  "abcd"},
        OrderMove{"MoveBeforeAStranger", [](ObjectControl& o, auto, auto, auto c, auto) { o.MoveBefore(c, kStranger); },
                  "cabd"},
        OrderMove{"MoveAfter", [](ObjectControl& o, auto a, auto, auto, auto d) { o.MoveAfter(d, a); }, "adbc"},
        OrderMove{"MoveAfterLater", [](ObjectControl& o, auto, auto b, auto c, auto) { o.MoveAfter(b, c); }, "acbd"},
        OrderMove{"MoveAfterAStranger", [](ObjectControl& o, auto, auto, auto c, auto) { o.MoveAfter(c, kStranger); },
                  "cabd"},
        OrderMove{"MoveToBottom", [](ObjectControl& o, auto a, auto, auto, auto) { o.MoveToBottom(a); }, "bcda"},
        OrderMove{"MoveToTop", [](ObjectControl& o, auto, auto, auto, auto d) { o.MoveToTop(d); }, "dabc"}),
    [](const testing::TestParamInfo<OrderMove>& info) { return info.param.name; });

TEST(ObjectControlLayout, Centring) {
    Journal journal;
    ObjectControl control;
    control.Width = 301;
    control.Height = 201;
    auto* probe = new Probe("a", &journal, 0, 0, 50, 40);
    probe->Align = qel::vaBottomRight;
    control.Add(probe);
    control.Update();

    // With -1 the object centres in the container: (301 - 50) / 2 = 125.5, cut to 125.
    control.CenterObjectX(probe, -1);  // ends the alignment
    EXPECT_EQ(probe->Left, 125.0f);
    EXPECT_EQ(probe->Align, qel::vaNone);
    EXPECT_FALSE(InList(control, ObjectControl::kAlignedList, probe));
    // A given coordinate is taken as the centre: 100 - 40 / 2 = 80.
    control.CenterObjectY(probe, 100);
    EXPECT_EQ(probe->Top, 80.0f);
    control.Update();
    EXPECT_EQ(probe->AbsTop, 80.0f);

    control.CenterObject(probe, -1, -1);  // marked centred without joining the aligned list
    // (201 - 40) / 2 = 80.5 is cut to 80, the same place as before.
    EXPECT_EQ(RectOf(*probe), (Rect{125, 80, 50, 40}));
    EXPECT_EQ(probe->Align, qel::vaCenter);
    EXPECT_FALSE(InList(control, ObjectControl::kAlignedList, probe));
    // While CenterObject keeps it centred, the object holds its computed Left: assigning 3 reads
    // back 125.
    probe->Left = 3;
    EXPECT_EQ(probe->Left, 125.0f);
    // A centre of 20 puts the left edge at 20 - 50 / 2 = -5; nothing clamps it to the container.
    control.CenterObject(probe, 20, -1);
    EXPECT_EQ(probe->Left, -5.0f);
}

// Selectable probes of 10 x 10 around the given centres.
std::vector<Probe*> AddSelectables(ObjectControl& control, Journal& journal,
                                   std::initializer_list<std::pair<float, float>> centres) {
    std::vector<Probe*> probes;
    for (auto [x, y] : centres) {
        // Tags count from 0 within each call, so they repeat across calls, and the tests compare
        // pointers instead. The selectable flag puts each probe in the list that the Select
        // methods walk.
        probes.push_back(new Probe(std::to_string(probes.size()), &journal, x - 5, y - 5, 10, 10, qel::kClassSelectable));
        control.Add(probes.back());
    }
    return probes;
}

TEST(ObjectControlSelection, NextAndPrevWrap) {
    Journal journal;
    ObjectControl control;
    // With no selectable children, both directions return null.
    EXPECT_EQ(control.SelectNext(), nullptr);
    EXPECT_EQ(control.SelectPrev(), nullptr);
    // A probe without the selectable flag is skipped by selection.
    control.Add(new Probe("plain", &journal));
    std::vector<Probe*> s = AddSelectables(control, journal, {{0, 0}, {50, 0}, {100, 0}});
    EXPECT_EQ(control.SelectNext(), s[0]);  // from nothing: the first
    EXPECT_EQ(control.GetFocusObject(), s[0]);
    EXPECT_EQ(control.SelectNext(), s[1]);
    EXPECT_EQ(control.SelectNext(), s[2]);
    EXPECT_EQ(control.SelectNext(), s[0]);  // wraps to the first
    EXPECT_EQ(control.SelectPrev(), s[2]);  // from the first to the last
    EXPECT_EQ(control.SelectPrev(), s[1]);
    // The focus object counts before the selection.
    s[0]->Focus = true;
    // s[0] has the focus while s[1] is selected, so the step starts from s[0] and lands on s[1].
    EXPECT_EQ(control.SelectNext(), s[1]);
}

TEST(ObjectControlSelection, FindObjectByDirection) {
    Journal journal;
    ObjectControl control;
    EXPECT_EQ(control.FindObjectByDirection(nullptr, 0), nullptr);
    // From (100, 100): one a little above the right (direction 350) and one a little below
    // (direction 10).
    std::vector<Probe*> s = AddSelectables(control, journal, {{100, 100}, {198.48f, 82.64f}, {198.48f, 117.36f}});
    EXPECT_EQ(control.FindObjectByDirection(nullptr, 0), nullptr);  // neither focus nor selection
    control.SetSelectObject(s[0]);
    EXPECT_EQ(control.FindObjectByDirection(s[0], 0), s[2]);  // both qualify at the same distance: the later
    EXPECT_EQ(control.FindObjectByDirection(s[0], 270), s[0]);  // neither 10 nor 350 is up: the object itself
    control.Delete(s[2]);
    EXPECT_EQ(control.FindObjectByDirection(s[0], 0), s[1]);  // 350 lies within 44 degrees of 0
    std::vector<Probe*> t = AddSelectables(control, journal, {{100, 0}, {100, 50}, {40, 100}});
    // Straight up, t[1] at distance 50 beats t[0] at 100.
    EXPECT_EQ(control.FindObjectByDirection(s[0], 270), t[1]);  // the nearer one above
    // A null start uses the focus or selection, here s[0]; t[2] at (40, 100) lies straight left,
    // at 180.
    EXPECT_EQ(control.FindObjectByDirection(nullptr, 180), t[2]);
    // The Select methods move the selection step by step: up from s[0] to t[1], up again to t[0],
    // then down back to t[1].
    EXPECT_EQ(control.SelectUp(), t[1]);
    EXPECT_EQ(control.SelectUp(), t[0]);
    EXPECT_EQ(control.SelectDown(), t[1]);
    // From t[1] at (100, 50), s[1] lies about 18 degrees below the right, inside the cone, while
    // s[0] straight below is at 90.
    EXPECT_EQ(control.SelectRight(), s[1]);
    // Going left from s[1], s[0] (100 away, at 170) is nearer than t[1] (about 104, at 198) or
    // t[0] (about 129, at 220).
    EXPECT_EQ(control.SelectLeft(), s[0]);
}

TEST(ObjectControlSelection, TheNearerOfTwoWinsAndTiesGoToTheLaterOne) {
    Journal journal;
    ObjectControl control;
    // s[3] at (150, 130) is about 58 away, at about 31 degrees, which is inside the cone of
    // direction 0.
    std::vector<Probe*> s = AddSelectables(control, journal, {{100, 100}, {200, 100}, {200.5f, 100}, {150, 130}});
    // 100 and 100.5 cut to the same distance: the later of the two; the third is nearer still.
    EXPECT_EQ(control.FindObjectByDirection(s[0], 0), s[3]);
    // Without s[3], s[1] at 100 and s[2] at 100.5 tie after the cut, and the later s[2] wins.
    control.Delete(s[3]);
    EXPECT_EQ(control.FindObjectByDirection(s[0], 0), s[2]);
}

}  // namespace

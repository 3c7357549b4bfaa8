// The kit's forms and flow objects: the back form's place and size, cancelling, dragging, the
// list screen's scroll box, and the nine-piece frame.
#include "game/screens/KSFlowObject.h"

#include "engine/app/InputCodes.h"
#include "engine/gui/ScrollBox.h"
#include "game/screens/KSForm.h"
#include "game/screens/KSScrollBoxFlow.h"
#include "screens/ScreenFixture.h"

namespace {

using namespace screen_test;

class KitTest : public ScreenTest {};

TEST_F(KitTest, TheBackFormIsPlacedUnderTheTitle) {
    OpenGame(ArchiveFiles().Add(u"Title.TEX", SolidTex(64, 40, {255, 0, 0, 255})));
    struct Case {
        const char16_t* title;
        int32_t width, height;
        float left, top, form_width, form_height;
    } cases[] = {
        {nullptr, -1, -1, 16, 16, 800 - 32, 600 - 32},
        {u"Title.TEX", -1, -1, 16, 56, 800 - 32, 600 - 72},
        {u"Missing.TEX", -1, -1, 16, 16, 800 - 32, 600 - 32},
        {nullptr, 900, 700, 16, 16, 900, 700},  // past the canvas, as given
        {u"Title.TEX", 300, -1, 16, 56, 300, 600 - 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        avg::KSFormFlow flow(c.title, c.width, c.height);
        ASSERT_NE(flow.back_form, nullptr);
        EXPECT_EQ(flow.back_form->GetLeft(), c.left);
        EXPECT_EQ(flow.back_form->GetTop(), c.top);
        EXPECT_EQ(flow.back_form->GetWidth(), c.form_width);
        EXPECT_EQ(flow.back_form->GetHeight(), c.form_height);
        EXPECT_EQ(flow.objects.FindObject(u"BackForm"), flow.back_form);
        EXPECT_TRUE(flow.back_form->GetCaption().IsEmpty());
    }
}

TEST_F(KitTest, EscAndTheRightButtonReturnAndNothingElseDoes) {
    struct Case {
        const char* name;
        bool (*event)(avg::KSFlowObject&);
        int state;
    } cases[] = {
        {"Esc", [](avg::KSFlowObject& f) { return f.Proc_KeyDown(qel::KeyEscape); }, qel::FlowObject::fosReturn},
        {"right button", [](avg::KSFlowObject& f) { return f.Proc_MouseRightDown(5, 5, 0); }, qel::FlowObject::fosReturn},
        {"Enter", [](avg::KSFlowObject& f) { f.Proc_KeyDown(qel::KeyEnter); return true; }, qel::FlowObject::fosNone},
        {"left button", [](avg::KSFlowObject& f) { f.Proc_MouseLeftDown(5, 5, 0); return true; }, qel::FlowObject::fosNone},
        {"right release", [](avg::KSFlowObject& f) { f.Proc_MouseRightUp(5, 5, 0); return true; }, qel::FlowObject::fosNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        avg::KSFormFlow flow(nullptr, -1, -1);
        EXPECT_TRUE(c.event(flow));
        EXPECT_EQ(flow.GetFlowState(), c.state);
    }
}

TEST_F(KitTest, AFormFlowsBackFormDragsAndAListScreensDoesNot) {
    avg::KSFormFlow form_flow(nullptr, 200, 100);
    avg::KSScrollBoxFlow list_flow(nullptr);
    for (avg::KSFormFlow* flow : {static_cast<avg::KSFormFlow*>(&form_flow), static_cast<avg::KSFormFlow*>(&list_flow)}) {
        flow->objects.Update();
        const float left = flow->back_form->GetLeft();
        flow->Proc_MouseMove(20, 20, 0);
        flow->Proc_MouseLeftDown(20, 20, 0);
        flow->Proc_MouseMove(60, 50, 0);
        flow->Proc_MouseLeftUp(60, 50, 0);
        if (flow == &form_flow)
            EXPECT_EQ(flow->back_form->GetLeft(), left + 40);
        else
            EXPECT_EQ(flow->back_form->GetLeft(), left);
    }
}

TEST_F(KitTest, TheListScreensScrollBoxIsDockedAtTheFormsTop) {
    avg::KSScrollBoxFlow flow(nullptr);
    ASSERT_NE(flow.scroll_box, nullptr);
    EXPECT_EQ(flow.scroll_box->GetOwner(), flow.back_form);
    EXPECT_EQ(flow.scroll_box->GetAlign(), qel::vaTop);
    flow.UpdateObject();
    // Made at (8, 8) and 16 pixels smaller; the top dock then puts it at (0, 0), form-wide.
    EXPECT_EQ(flow.scroll_box->GetLeft(), 0);
    EXPECT_EQ(flow.scroll_box->GetTop(), 0);
    EXPECT_EQ(flow.scroll_box->GetWidth(), flow.back_form->GetWidth());
    EXPECT_EQ(flow.scroll_box->GetHeight(), 600 - 32 - 16);
}

TEST_F(KitTest, TheFramePiecesFollowTheTable) {
    const auto pieces = avg::GetFramePieces(100, 60);
    EXPECT_EQ(pieces[1].x0, 92);
    EXPECT_EQ(pieces[1].s0, 0.875f);
    EXPECT_EQ(pieces[3].y1, 68);
    EXPECT_EQ(pieces[8].x0, 8);
    EXPECT_EQ(pieces[8].x1, 92);
    EXPECT_EQ(pieces[8].t1, 0.875f);
    // A 16 x 16 form still has nine pieces; the edges and the centre are empty.
    const auto small = avg::GetFramePieces(16, 16);
    EXPECT_EQ(small.size(), 9u);
    EXPECT_EQ(small[4].x0, small[4].x1);
    EXPECT_EQ(small[8].x1 - small[8].x0, 0);
    const auto tiny = avg::GetFramePieces(4, 4);
    EXPECT_LT(tiny[8].x1 - tiny[8].x0, 0);
}

TEST_F(KitTest, TheFrameIsDrawnFromTheBoxTexture) {
    // Corners red, edges green, centre blue, in a 16 x 16 texture cut at 2 and 14 pixels.
    auto part = [](int32_t v) { return v < 2 ? 0 : v < 14 ? 1 : 2; };
    OpenGame({}, ArchiveFiles().Add(u"System\\SystemBox.TEX", TexPicture(16, 16, [&](int32_t x, int32_t y) {
        const int32_t edges = (part(x) == 1) + (part(y) == 1);
        return edges == 0 ? Pixel{255, 0, 0, 255} : edges == 1 ? Pixel{0, 255, 0, 255} : Pixel{0, 0, 255, 255};
    })));
    avg::KSFormFlow flow(nullptr, 200, 100);
    flow.back_form->GetFrameTexture()->SetFilter(GL_NEAREST);
    flow.UpdateObject();
    flow.DrawObject();
    EXPECT_EQ(qel::test::ReadCanvasPixel(16 - 6, 16 - 6), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(qel::test::ReadCanvasPixel(16 + 100, 16 - 6), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(qel::test::ReadCanvasPixel(16 + 100, 16 + 50), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(qel::test::ReadCanvasPixel(16 + 200 + 6, 16 + 100 + 6), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(qel::test::ReadCanvasPixel(16 + 200 + 9, 16 + 50), (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

}  // namespace

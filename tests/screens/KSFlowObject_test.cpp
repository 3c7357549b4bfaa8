// The kit's forms and flow objects: the back form's place and size, cancelling, dragging, the
// list screen's scroll box, and the nine-piece frame.
#include "game/screens/KSFlowObject.h"

#include "engine/app/InputCodes.h"
#include "engine/gui/Label.h"
#include "engine/gui/MenuItem.h"
#include "engine/gui/MenuPage.h"
#include "engine/gui/ScrollBox.h"
#include "game/screens/KSForm.h"
#include "game/screens/KSScrollBoxFlow.h"
#include "game/story/PictureLoaders.h"
#include "screens/ScreenFixture.h"

namespace {

using namespace screen_test;

class KitTest : public ScreenTest {};

// The title texture is 64 x 40, so a loaded title pushes the back form's top from 16 down to 56
// (16 + 40) and shortens it by the same 40: 600 - 72 = 528. A width or height of -1 takes the
// canvas less a 16-pixel margin on each side, 800 - 32 = 768. A title that fails to load, like
// Missing.TEX, leaves the untitled layout.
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
        // Each case builds its own flow from the title name and the requested size, so no layout
        // carries over between cases.
        avg::KSFormFlow flow(c.title, c.width, c.height);
        ASSERT_NE(flow.back_form, nullptr);
        EXPECT_EQ(flow.back_form->GetLeft(), c.left);
        EXPECT_EQ(flow.back_form->GetTop(), c.top);
        EXPECT_EQ(flow.back_form->GetWidth(), c.form_width);
        EXPECT_EQ(flow.back_form->GetHeight(), c.form_height);
        // The back form must be registered in the flow's object list under the name BackForm, not
        // merely held in the field.
        EXPECT_EQ(flow.objects.FindObject(u"BackForm"), flow.back_form);
        EXPECT_TRUE(flow.back_form->GetCaption().IsEmpty());
    }
}

TEST_F(KitTest, EscAndTheRightButtonReturnAndNothingElseDoes) {
    struct Case {
        const char* name;
        // A function pointer per case lets one loop send a different input to a fresh flow each
        // time.
        bool (*event)(avg::KSFlowObject&);
        bool taken;
        int state;
    } cases[] = {
        {"Esc", [](avg::KSFlowObject& f) { return f.Proc_KeyDown(qel::KeyEscape); }, true, qel::FlowObject::fosReturn},
        {"right button", [](avg::KSFlowObject& f) { return f.Proc_MouseRightDown(5, 5, 0); }, true,
         qel::FlowObject::fosReturn},
        // A kit screen with no objects: nothing takes these, and they change nothing.
        {"Enter", [](avg::KSFlowObject& f) { return f.Proc_KeyDown(qel::KeyEnter); }, false, qel::FlowObject::fosNone},
        {"left button", [](avg::KSFlowObject& f) { return f.Proc_MouseLeftDown(5, 5, 0); }, false,
         qel::FlowObject::fosNone},
        {"right release", [](avg::KSFlowObject& f) { return f.Proc_MouseRightUp(5, 5, 0); }, false,
         qel::FlowObject::fosNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new flow per case is needed because Esc and the right button leave fosReturn behind,
        // which would hide whether the next event changes anything.
        avg::KSFlowObject flow;
        EXPECT_EQ(c.event(flow), c.taken);
        EXPECT_EQ(flow.GetFlowState(), c.state);
    }
}

// Esc over a list or menu open on a kit screen closes the innermost open page; only when none is
// open does it end the screen.
TEST_F(KitTest, EscClosesTheInnermostOpenMenuBeforeTheScreen) {
    // The code font is the default font only while the scope object lives, which gives the menu
    // items definite sizes to aim the pointer at.
    qel::test::CodeFont font;
    qel::test::DefaultFontScope scope{&font};
    avg::KSFormFlow flow(nullptr, 400, 300);
    qel::gui::MenuItem root(u"root", -1);
    qel::gui::MenuItem* sub = root.AddItem(u"sub");
    sub->AddItem(u"leaf");
    root.AddItem(u"other");
    // Update lays the objects out, so the page opened below has real places before the pointer is
    // moved onto the sub item.
    flow.objects.Update();
    root.Open(flow.back_form, 100, 100);
    flow.objects.Update();
    ASSERT_NE(root.GetPage(), nullptr);
    // The offset of 5 across and 2 down keeps the pointer inside the sub item's rectangle rather
    // than on its edge.
    flow.Proc_MouseMove(int(sub->GetAbsLeft()) + 5, int(sub->GetAbsTop()) + 2, 0);
    ASSERT_NE(sub->GetPage(), nullptr) << "the pointer on the item opens its page";
    flow.objects.Update();
    // The first Esc is taken but closes only sub's page; the root page stays open.
    EXPECT_TRUE(flow.Proc_KeyDown(qel::KeyEscape));
    EXPECT_EQ(sub->GetPage(), nullptr);
    EXPECT_NE(root.GetPage(), nullptr);
    flow.objects.Update();
    // The second Esc closes the root page and still leaves the flow state at fosNone.
    EXPECT_TRUE(flow.Proc_KeyDown(qel::KeyEscape));
    EXPECT_EQ(root.GetPage(), nullptr);
    EXPECT_EQ(flow.GetFlowState(), qel::FlowObject::fosNone);
    flow.objects.Update();
    // Only with no page open does Esc end the screen.
    EXPECT_TRUE(flow.Proc_KeyDown(qel::KeyEscape));
    EXPECT_EQ(flow.GetFlowState(), qel::FlowObject::fosReturn);
}

TEST_F(KitTest, AFormFlowsBackFormDragsAndAListScreensDoesNot) {
    avg::KSFormFlow form_flow(nullptr, 200, 100);
    avg::KSScrollBoxFlow list_flow(nullptr);
    // The list screen goes through a KSFormFlow pointer, so both flows get exactly the same press,
    // drag and release.
    for (avg::KSFormFlow* flow : {static_cast<avg::KSFormFlow*>(&form_flow), static_cast<avg::KSFormFlow*>(&list_flow)}) {
        flow->objects.Update();
        const float left = flow->back_form->GetLeft();
        // A 40-pixel pointer move, from 20 to 60, must shift a draggable back form by exactly 40;
        // the list screen's form has to stay put.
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

TEST_F(KitTest, TheListScreensScrollBoxLiesInsideTheFrame) {
    avg::KSScrollBoxFlow flow(nullptr);
    ASSERT_NE(flow.scroll_box, nullptr);
    EXPECT_EQ(flow.scroll_box->GetOwner(), flow.back_form);
    // The scroll box's place is read only after UpdateObject has laid out the flow.
    flow.UpdateObject();
    EXPECT_EQ(flow.scroll_box->GetLeft(), 8);
    EXPECT_EQ(flow.scroll_box->GetTop(), 8);
    EXPECT_EQ(flow.scroll_box->GetWidth(), flow.back_form->GetWidth() - 16);
    // The form is 600 - 32 = 568 high, and the box leaves 8 pixels at the top and 8 at the bottom,
    // giving 552.
    EXPECT_EQ(flow.scroll_box->GetHeight(), 600 - 32 - 16);
}

// The frame reaches 8 pixels into the form; the first row of a list screen (the history's top
// line, the first save slot) starts below it and its left edge right of it, uncovered.
TEST_F(KitTest, TheFirstRowIsDrawnInsideTheFrame) {
    OpenGame({}, ArchiveFiles()
                     .Add(u"System\\SystemBox.TEX", TexPicture(16, 16, [](int32_t x, int32_t y) {
                              // A 2-pixel red border on a 16-pixel texture with a transparent
                              // inside makes every frame pixel red and every inside pixel
                              // see-through.
                              const bool frame = x < 2 || x >= 14 || y < 2 || y >= 14;
                              return frame ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 0, 0};
                          }))
                     .Add(u"Row.TEX", SolidTex(4, 4, {0, 255, 0, 255})));
    avg::KSScrollBoxFlow flow(nullptr);
    // Nearest filtering stops the red border from blending into the transparent inside, so the
    // pixels read below match exactly.
    flow.back_form->GetFrameTexture()->SetFilter(GL_NEAREST);
    std::unique_ptr<qel::Texture2D> row_texture = avg::LoadTexture2D(u"Row.TEX", 0);
    auto* row = new qel::gui::TexLabel(0, 0, row_texture.get(), false);
    row->Width = 200;
    // With the box's top at 8, a 20-pixel row covers form rows 8 through 27; that is why 27 is
    // green and 28 is not.
    row->Height = 20;
    flow.scroll_box->Add(row);
    flow.UpdateObject();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    flow.DrawObject();
    const std::array<uint8_t, 4> frame{255, 0, 0, 255}, green{0, 255, 0, 255};
    const int left = 16, top = 16;  // the back form's corner
    EXPECT_EQ(qel::test::ReadCanvasPixel(left + 100, top + 4), frame) << "the frame's top edge, uncovered";
    EXPECT_EQ(qel::test::ReadCanvasPixel(left + 4, top + 15), frame) << "its left edge";
    EXPECT_EQ(qel::test::ReadCanvasPixel(left + 8, top + 8), green) << "the row's first pixel";
    EXPECT_EQ(qel::test::ReadCanvasPixel(left + 100, top + 27), green) << "its last line";
    EXPECT_NE(qel::test::ReadCanvasPixel(left + 100, top + 28), green);
    // row_texture is destroyed before flow because it was declared later, so the scroll box is
    // emptied while the texture the label draws from still exists.
    flow.scroll_box->Clear();
}

TEST_F(KitTest, TheFramePiecesFollowTheTable) {
    // For a 100 x 60 form, inner cuts lie 8 pixels in from each side (x = 8 and x = 92). Outer
    // edges reach 8 pixels beyond the form, so y1 = 60 + 8 = 68, and texture cuts fall at 14/16 =
    // 0.875.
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
    // At 4 x 4 the centre runs from x = 8 to 4 - 8 = -4, so its width is negative rather than
    // clamped to zero.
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
    // Six pixels outside the form's top-left corner lies in the 8-pixel outer band, which shows
    // the red corner piece.
    EXPECT_EQ(qel::test::ReadCanvasPixel(16 - 6, 16 - 6), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(qel::test::ReadCanvasPixel(16 + 100, 16 - 6), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(qel::test::ReadCanvasPixel(16 + 100, 16 + 50), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(qel::test::ReadCanvasPixel(16 + 200 + 6, 16 + 100 + 6), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    // Nine pixels past the right edge is beyond the 8-pixel outer band, so nothing is drawn there.
    EXPECT_EQ(qel::test::ReadCanvasPixel(16 + 200 + 9, 16 + 50), (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

}  // namespace

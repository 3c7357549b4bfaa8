// The picture viewer: fitting and scaling, zoom and turn by the wheel, the flips, dragging, the
// context menu's entries, the screenshot written after the frame is drawn, the hold on the
// picture, and leaving with the menu open.
#include "game/screens/ViewCG.h"

#include <cmath>
#include <filesystem>

#include "engine/app/InputCodes.h"
#include "engine/core/SystemPaths.h"
#include "engine/gui/MenuItem.h"
#include "game/story/PictureBuffer.h"
#include "screens/ExtrasFixture.h"

namespace {

using namespace screen_test;
using story_test::SolidPicture;

class ViewCGTest : public ExtrasTest {
protected:
    // Opens one red picture of the given size under Event\AI, plus thirty blue 4 x 4 pictures
    // under BG to use as other lookups.
    void OpenPicture(int width, int height) {
        ArchiveFiles data;
        data.Add(u"Event\\AI\\EvXAI01.KPT", SolidPicture(width, height, {{255, 0, 0, 255}}));
        for (int i = 0; i < 30; ++i)
            data.Add(u"BG\\Other" + std::u16string(1, char16_t(u'A' + i)) + u".KPT", SolidPicture(4, 4, {{0, 0, 255, 255}}));
        OpenGame({}, data);
        // The picture buffer is made only after the archives are open.
        avg::CreatePictureBuffer();
    }

    // Corners go in the order top-left, top-right, bottom-right, bottom-left, the same order Rect
    // builds them in.
    static void ExpectCorners(const avg::ViewCG& view, std::array<qel::Vertex2f, 4> expected, float tolerance = 0.01f) {
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(view.corners[size_t(i)].x, expected[size_t(i)].x, tolerance);
            EXPECT_NEAR(view.corners[size_t(i)].y, expected[size_t(i)].y, tolerance);
        }
    }
    static std::array<qel::Vertex2f, 4> Rect(float left, float top, float width, float height) {
        return {qel::Vertex2f(left, top), qel::Vertex2f(left + width, top), qel::Vertex2f(left + width, top + height),
                qel::Vertex2f(left, top + height)};
    }
    // Clicks the menu entry at the path of indexes (sub-menus first).
    static void ClickEntry(avg::ViewCG& view, std::initializer_list<int> path) {
        qel::gui::MenuItem* item = view.GetMenu();
        // Each index takes a sub-item of the item reached so far, and the last item reached is
        // clicked.
        for (int index : path) item = item->GetSubItems().GetItem(index)[0];
        item->OnClick(item);
    }
};

TEST_F(ViewCGTest, APictureOpensFittedAndTheMenuScalesIt) {
    OpenPicture(1280, 960);
    avg::ViewCG view(u"EvXAI01.KPT");
    ASSERT_NE(view.GetPicture(), nullptr);
    ExpectCorners(view, Rect(0, 0, 800, 600));  // 0.625
    // Every scale is centred on (400, 300). At 100%, 1280 x 960 gives a left of 400 - 640 = -240
    // and a top of 300 - 480 = -180. At 200%, 2560 x 1920 gives -880 and -660.
    struct Case {
        std::initializer_list<int> path;
        std::array<qel::Vertex2f, 4> corners;
    } cases[] = {
        {{3, 1}, Rect(-240, -180, 1280, 960)},  // Scale100
        {{3, 0}, Rect(80, 60, 640, 480)},       // Scale50
        {{2}, Rect(0, 0, 800, 600)},            // Reset
        {{3, 2}, Rect(-880, -660, 2560, 1920)}, // Scale200
        {{3, 4}, Rect(0, 0, 800, 600)},         // ToScreenWidth
        {{3, 5}, Rect(0, 0, 800, 600)},         // ToScreenHeight
    };
    for (const Case& c : cases) {
        ClickEntry(view, c.path);
        ExpectCorners(view, c.corners);
    }
}

TEST_F(ViewCGTest, TheWheelZoomsOrTurnsAboutTheCanvasCentre) {
    OpenPicture(400, 300);
    avg::ViewCG view(u"EvXAI01");
    // A 400 x 300 picture fits the canvas at scale 1 and is centred at 200, 150.
    ExpectCorners(view, Rect(200, 150, 400, 300));
    EXPECT_TRUE(view.Proc_MouseWheel(0, 0, 120));
    // One notch up makes scale 1.1: 440 x 330 about (400, 300) gives 180, 135. The wheel's own
    // position is ignored.
    ExpectCorners(view, Rect(180, 135, 440, 330));
    view.SetScale(1);
    view.Proc_MouseWheel(0, 0, -120);
    // From scale 1, one notch down makes scale 0.9: 360 x 270 gives 220, 165.
    ExpectCorners(view, Rect(220, 165, 360, 270));
    // A zero delta changes nothing and is not handled.
    EXPECT_FALSE(view.Proc_MouseWheel(0, 0, 0));

    // "Scale" is the checked one of the wheel's group at the start.
    EXPECT_TRUE(view.GetMenu()->GetSubItems().GetItem(0)[0]->GetSubItems().GetItem(0)[0]->IsChecked());
    ClickEntry(view, {0, 1});  // the wheel turns
    EXPECT_EQ(view.wheel_mode, 1);
    view.SetScale(1);
    view.Proc_MouseWheel(0, 0, 120);
    // The angle of the top edge shows that one notch of 120 turns the picture by 2.4 degrees.
    const double angle = std::atan2(view.corners[1].y - view.corners[0].y, view.corners[1].x - view.corners[0].x);
    EXPECT_NEAR(angle * 180 / M_PI, 2.4, 1e-4);
}

TEST_F(ViewCGTest, FlipsAndTurnsComeBackAndDraggingMovesEveryCorner) {
    OpenPicture(400, 300);
    avg::ViewCG view(u"EvXAI01");
    const auto start = view.corners;
    ClickEntry(view, {5, 0});  // FlipLR
    // A left-right flip swaps each corner with its horizontal neighbour.
    ExpectCorners(view, {start[1], start[0], start[3], start[2]});
    ClickEntry(view, {5, 0});
    ExpectCorners(view, start);
    for (int entry : {1, 2, 3}) {  // FlipUD, FlipLRUD, FlipUDLR each twice
        ClickEntry(view, {5, entry});
        ClickEntry(view, {5, entry});
        ExpectCorners(view, start);
    }
    // Four quarter turns bring every corner back to where it started.
    for (int i = 0; i < 4; ++i) ClickEntry(view, {4, 0});  // Rotate90
    ExpectCorners(view, start, 0.01f);
    // Applying the second turn entry twice also brings the corners back.
    ClickEntry(view, {4, 1});
    ClickEntry(view, {4, 1});
    ExpectCorners(view, start, 0.01f);

    // Moving without a button held is not a drag and is not handled.
    EXPECT_FALSE(view.Proc_MouseMove(10, 10, 0));
    view.Proc_MouseLeftDown(10, 10, 0);
    EXPECT_TRUE(view.Proc_MouseMove(30, 5, 0));
    view.Proc_MouseLeftUp(30, 5, 0);
    EXPECT_FALSE(view.Proc_MouseMove(90, 90, 0));
    // The drag moved by (+20, -5), so 200, 150 becomes 220, 145. Moving after the release does
    // nothing.
    ExpectCorners(view, Rect(220, 145, 400, 300));
}

// A fitted picture turned by a quarter from the menu is shrunk until it is whole again; one
// zoomed past the canvas keeps its size when turned.
TEST_F(ViewCGTest, AQuarterTurnOfAFittedPictureKeepsItWhole) {
    OpenPicture(1280, 960);
    auto* view = Run(new avg::ViewCG(u"EvXAI01"));
    ClickEntry(*view, {4, 0});  // Rotate90: 800 x 600 turned, then shrunk by 0.75 to 450 x 600
    Frame();
    // Turned, the picture is 450 wide, so its left edge is at 400 - 225 = 175. That is why x = 180
    // is inside and x = 170 is outside.
    EXPECT_EQ(qel::test::ReadCanvasPixel(400, 1)[0], 255) << "the top edge is on the screen";
    EXPECT_EQ(qel::test::ReadCanvasPixel(400, 598)[0], 255) << "so is the bottom edge";
    EXPECT_EQ(qel::test::ReadCanvasPixel(180, 300)[0], 255);
    EXPECT_EQ(qel::test::ReadCanvasPixel(170, 300)[0], 0) << "left of the shrunk picture";
    ClickEntry(*view, {4, 2});  // Rotate270: back upright, still 450 high
    // Back upright at scale 0.75, the picture is 600 x 450, centred at 100, 75.
    ExpectCorners(*view, Rect(400 - 300, 300 - 225, 600, 450), 0.05f);
    ClickEntry(*view, {3, 1});  // Scale100: past the canvas, turned as it is
    ClickEntry(*view, {4, 0});
    // At 100% the turned picture is 960 x 1280 about the centre: 400 + 480 = 880 and 300 - 640 =
    // -340. Corner 0 moves to the top-right, so the quarter turn is clockwise on screen.
    ExpectCorners(*view, {qel::Vertex2f(880, -340), qel::Vertex2f(880, 940), qel::Vertex2f(-80, 940),
                          qel::Vertex2f(-80, -340)},
                  0.05f);
}

TEST_F(ViewCGTest, TheShotIsWrittenAfterTheNextFrameIsDrawn) {
    OpenPicture(400, 300);
    auto* view = Run(new avg::ViewCG(u"EvXAI01"));
    // Shots go into "ScreenShot" under the start folder.
    const std::u16string previous = qel::GetSystemString(qel::StartFolder) != nullptr ? qel::GetSystemString(qel::StartFolder) : u"";
    std::filesystem::create_directories(folder_.Path() / "start");
    qel::SetSystemString(qel::StartFolder, folder_.EnginePath("start").c_str());
    // Counts the files in the ScreenShot folder, and gives 0 while the folder does not exist.
    const auto count_shots = [&] {
        int n = 0;
        const auto base = folder_.Path() / "start" / "ScreenShot";
        if (std::filesystem::exists(base))
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(base)) ++n;
        return n;
    };
    EXPECT_TRUE(view->Proc_KeyDown(qel::KeyScreenShot));
    // The key only marks the shot as pending. The file appears after the next frame.
    EXPECT_TRUE(view->IsScreenShotPending());
    EXPECT_EQ(count_shots(), 0);
    Frame();
    EXPECT_FALSE(view->IsScreenShotPending());
    EXPECT_EQ(count_shots(), 1);
    // The frame drawn: the picture's red in the middle, black around it.
    EXPECT_EQ(qel::test::ReadCanvasPixel(400, 300)[0], 255);
    EXPECT_EQ(qel::test::ReadCanvasPixel(10, 10)[0], 0);
    // Enter is not handled by the viewer.
    EXPECT_FALSE(view->Proc_KeyDown(qel::KeyEnter));
    qel::SetSystemString(qel::StartFolder, previous.c_str());
}

TEST_F(ViewCGTest, ThePictureOutlivesOtherLookupsAndAMissingOneDrawsBlack) {
    OpenPicture(400, 300);
    auto* view = Run(new avg::ViewCG(u"EvXAI01"));
    qel::KPT* picture = view->GetPicture();
    // Thirty other lookups go through the same picture store while the viewer holds its picture.
    for (int i = 0; i < 30; ++i)
        avg::GetPictureByName((u"Other" + std::u16string(1, char16_t(u'A' + i))).c_str(), false);
    EXPECT_EQ(view->GetPicture(), picture);
    Frame();
    EXPECT_EQ(qel::test::ReadCanvasPixel(400, 300)[0], 255);

    auto* missing = Run(new avg::ViewCG(u"EvXAI99"));
    EXPECT_EQ(missing->GetPicture(), nullptr);
    // With no picture the entry does nothing, and the frame is drawn black.
    ClickEntry(*missing, {3, 4});  // no picture: no scale to the screen's width
    Frame();
    EXPECT_EQ(qel::test::ReadCanvasPixel(400, 300), (story_test::Pixel{0, 0, 0, 255}));
}

TEST_F(ViewCGTest, ExitAndKeyOneWithTheMenuOpenReturnCleanly) {
    OpenPicture(400, 300);
    for (bool by_exit : {true, false}) {
        SCOPED_TRACE(by_exit);
        // A plain flow object calls the viewer through fosCall, so the viewer's return has
        // something to go back to.
        auto* caller = Run(new qel::FlowObject);
        caller->next_object = new avg::ViewCG(u"EvXAI01");
        caller->flow_state = qel::FlowObject::fosCall;
        Frame();
        auto* view = dynamic_cast<avg::ViewCG*>(Active());
        ASSERT_NE(view, nullptr);
        // The right button opens the context menu, which now has a page.
        EXPECT_TRUE(view->Proc_MouseRightDown(100, 100, 0));
        ASSERT_NE(view->GetMenu()->GetPage(), nullptr);
        if (by_exit) {
            const auto& top = view->GetMenu()->GetSubItems();
            // The exit entry is the last top-level entry. It is pressed 2 pixels inside its
            // top-left corner.
            qel::gui::MenuItem* exit = top.GetItem(top.GetCount() - 1)[0];
            view->Proc_MouseLeftDown(int(exit->GetAbsLeft()) + 2, int(exit->GetAbsTop()) + 2, 0);
        } else {
            view->Proc_KeyDown(qel::KeyEscape);
        }
        // Both ways of leaving set fosReturn while the menu is still open.
        EXPECT_EQ(view->GetFlowState(), qel::FlowObject::fosReturn);
        Frame();
        // The next frame's state step returns control to the caller.
        EXPECT_EQ(Active(), caller);
        Frame();
    }
}

}  // namespace

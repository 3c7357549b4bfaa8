// The album menu and its gallery pages: the category buttons' layout, opening a page over the
// menu and coming back, the grid of thumbnails with locked cells, and pages without pictures.
#include "game/screens/Ablum.h"

#include "engine/app/InputCodes.h"
#include "engine/gui/ScrollBox.h"
#include "game/screens/KSButton.h"
#include "game/screens/ViewCG.h"
#include "game/story/PictureBuffer.h"
#include "game/story/SystemFlag.h"
#include "screens/ExtrasFixture.h"

namespace {

using namespace screen_test;
using story_test::Ascii;
using story_test::SolidPicture;

class AblumTest : public ExtrasTest {};

TEST_F(AblumTest, TheSixCategoryButtonsAreCentredInARow) {
    qel::test::UseCanvas(640, 448);
    OpenGame(ArchiveFiles().Add(u"AblumMenu.KPT", SolidPicture(8, 8, {{255, 0, 0, 255}, {0, 255, 0, 255}})));
    avg::Ablum album;
    for (int i = 0; i < avg::Ablum::kCategoryCount; ++i) {
        SCOPED_TRACE(i);
        avg::KSFrameButton* button = album.buttons[size_t(i)];
        EXPECT_EQ(button->GetLeft(), 88 + 80 * i);
        EXPECT_EQ(button->GetTop(), 88);
        EXPECT_EQ(button->GetWidth(), 64);
        EXPECT_EQ(button->GetHeight(), 272);
        // Layers past the menu picture's last leave their buttons empty.
        EXPECT_EQ(button->layer != nullptr, i < 2);
    }
    EXPECT_TRUE(album.buttons[0]->IsFocused());
}

TEST_F(AblumTest, APageOpensInTheAlbumsPlaceAndReturnsByKeyOrRightButton) {
    OpenGame({}, ArchiveFiles().Add(u"Event\\AI\\files.list", Ascii("EvAI01.KPT\r\n")));
    for (bool by_key : {true, false}) {
        SCOPED_TRACE(by_key);
        Sounds().clear();
        auto* album = Run(new avg::Ablum);
        album->buttons[1]->SetFocus(true);
        album->buttons[1]->OnClick(album->buttons[1]);
        // A second click in the same poll keeps the first page.
        qel::FlowObject* page = album->next_object;
        album->buttons[2]->OnClick(album->buttons[2]);
        EXPECT_EQ(album->next_object, page);
        EXPECT_EQ(Sounds(), std::vector<int32_t>{11});
        EXPECT_EQ(album->GetFlowState(), qel::FlowObject::fosCall);
        Frame();
        auto* gallery = dynamic_cast<avg::AblumCG*>(Active());
        ASSERT_NE(gallery, nullptr);
        EXPECT_EQ(gallery->GetCells().size(), 1u);
        EXPECT_FALSE(album->IsVisible());  // the page draws the album's background itself
        if (by_key)
            gallery->Proc_KeyDown(qel::KeyEscape);
        else
            gallery->Proc_MouseRightDown(10, 10, 0);
        Frame();
        EXPECT_EQ(Active(), album);
        EXPECT_EQ(album->objects.GetFocusStack().GetCount(), 0);
        EXPECT_EQ(album->objects.GetFocusObject(), album->buttons[1]);
        EXPECT_TRUE(by_key ? album->Proc_KeyDown(qel::KeyEscape) : album->Proc_MouseRightDown(1, 1, 0));
        EXPECT_EQ(album->GetFlowState(), qel::FlowObject::fosReturn);
    }
}

// The page as the player sees it: its frame (half-transparent white here, as the skin's is) stays
// below the title, which shows as on the album, and the category cards (green) do not show
// through it.
TEST_F(AblumTest, APageShowsTheTitleClearOfItsFrameAndHidesTheCards) {
    qel::test::UseCanvas(640, 448);
    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, veil{255, 255, 255, 128};
    OpenGame(ArchiveFiles()
                 .Add(u"AblumMenu.KPT", SolidPicture(8, 8, std::vector<Pixel>(6, green)))
                 .Add(u"Album.TEX", SolidTex(60, 30, red)),
             ArchiveFiles()
                 .Add(u"System\\AblumBackground.KPT", SolidPicture(8, 8, {blue}))
                 .Add(u"System\\SystemBox.TEX", SolidTex(16, 16, veil))
                 .Add(u"Event\\MI\\files.list", Ascii("")));
    auto* album = Run(new avg::Ablum);
    Frame();
    const auto title_at = [] { return qel::test::ReadCanvasPixel(20, 16); };
    const auto card_at = [] { return qel::test::ReadCanvasPixel(120, 300); };  // inside button 0
    ASSERT_EQ(title_at(), red);
    ASSERT_EQ(card_at(), green);
    album->buttons[0]->OnClick(album->buttons[0]);
    Frame();
    ASSERT_NE(dynamic_cast<avg::AblumCG*>(Active()), nullptr);
    Frame();
    EXPECT_EQ(title_at(), red) << "the page's frame runs through the title";
    const auto card = card_at();
    EXPECT_LT(card[1], 160) << "a card shows through the page";
    EXPECT_GT(card[2], 200) << "the album's background is not under the page";
    EXPECT_EQ(qel::test::ReadCanvasPixel(4, 300), blue) << "the album's background is not beside the page";
}

TEST_F(AblumTest, APageFillsRowsOfFiveAndLocksUnseenPictures) {
    ArchiveFiles data;
    std::string list;
    for (int i = 1; i <= 7; ++i) list += "EvMI0" + std::to_string(i) + ".KPT\r\n";
    data.Add(u"Event\\MI\\files.list", Ascii(list))
        .Add(u"Event_Small\\MI\\EvMI01.KPT", SolidPicture(200, 100, {{255, 0, 0, 255}}))
        .Add(u"Event_Small\\MI\\EvMI02.KPT", SolidPicture(60, 120, {{0, 255, 0, 255}}))
        .Add(u"Event\\MI\\EvMI01.KPT", SolidPicture(64, 48, {{255, 0, 0, 255}}))
        .Add(u"Event\\MI\\EvXMI04.KPT", SolidPicture(64, 48, {{0, 255, 0, 255}}));
    OpenGame(ArchiveFiles().Add(u"AblumLogo.KPT", SolidPicture(100, 50, {{0, 0, 255, 255}})), data);
    avg::CreatePictureBuffer();
    avg::SetReadyCG(u"EvMI01");
    avg::SetReadyCG(u"evmi02");
    avg::SetReadyCG(u"EvMI03");  // seen, but its thumbnail is missing
    auto* page = Run(new avg::AblumCG(0));
    ASSERT_EQ(page->GetCells().size(), 7u);
    const float c = (page->scroll_box->GetWidth() - 88) * 0.2f;
    const float d = c * 0.75f;
    EXPECT_EQ(page->cell_width, c);
    EXPECT_EQ(page->cell_height, d);
    struct Case {
        int index;
        float width, height;
        bool seen;
    } cases[] = {
        {0, c, 100 * c / 200, true},      // wide: by its width
        {1, 60 * d / 120, d, true},       // tall: by its height
        {2, c, d, true},                  // 0 x 0: the whole cell, empty
        {3, c, 50 * c / 100, false},      // the placeholder
        {6, c, 50 * c / 100, false},      // second row, second column
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        const auto& cell = page->GetCells()[size_t(k.index)];
        const float x = float(k.index % 5) * (c + 12) + 12 + (c - k.width) / 2;
        const float y = float(k.index / 5) * (d + 12) + 12 + (d - k.height) / 2;
        EXPECT_EQ(cell.button->GetWidth(), float(int32_t(k.width)));
        EXPECT_EQ(cell.button->GetHeight(), float(int32_t(k.height)));
        EXPECT_EQ(cell.button->GetLeft(), float(int32_t(x)));
        EXPECT_EQ(cell.button->GetTop(), float(int32_t(y)));
        EXPECT_EQ(cell.seen, k.seen);
        EXPECT_EQ(cell.button->layer == nullptr, k.index == 2);
    }
    // A locked cell opens nothing; a seen one, also without a thumbnail, opens the viewer.
    const auto& locked = page->GetCells()[3];
    EXPECT_FALSE(bool(locked.button->OnClick));
    const auto& empty = page->GetCells()[2];
    empty.button->OnClick(empty.button);
    EXPECT_EQ(page->GetFlowState(), qel::FlowObject::fosCall);
    Frame();
    auto* viewer = dynamic_cast<avg::ViewCG*>(Active());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->GetPicture(), nullptr);
    EXPECT_FALSE(page->IsVisible());
    viewer->Proc_KeyDown(qel::KeyEscape);
    Frame();
    EXPECT_EQ(Active(), page);
    // The viewer shows a picture without marking it seen: one nobody has seen stays unseen.
    auto* unseen = Run(new avg::ViewCG(u"EvXMI04"));
    ASSERT_NE(unseen->GetPicture(), nullptr);
    EXPECT_FALSE(avg::IsCGSeen(u"EvXMI04"));
}

TEST_F(AblumTest, PagesWithoutPicturesAreEmpty) {
    OpenGame({}, ArchiveFiles().Add(u"Event\\TO\\files.list", Ascii("")));
    for (int category : {6, -1, 1, 2}) {
        SCOPED_TRACE(category);
        auto* page = Run(new avg::AblumCG(category));
        EXPECT_TRUE(page->GetCells().empty());
        Frame();
    }
}

}  // namespace

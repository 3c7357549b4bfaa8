// The music room: its rows for heard and unheard pieces, the player's piece, its time label, and
// the slide show's scale, hand-overs and life without pictures.
#include "game/screens/Music.h"

#include "engine/core/Random.h"
#include "engine/gui/Label.h"
#include "game/screens/MusicPlay.h"
#include "game/story/Music.h"
#include "game/story/SystemFlag.h"
#include "screens/ExtrasFixture.h"

namespace {

using namespace screen_test;
using story_test::Ascii;
using story_test::SolidPicture;
using story_test::Text;

// Fixture for the music room and player; each test starts from the shared extras setup and then
// reseeds the random generator.
class MusicRoomTest : public ExtrasTest {
protected:
    void SetUp() override {
        ExtrasTest::SetUp();
        // A fixed seed makes the player's random picks of picture, scale and drift the same on
        // every run, so the counted hand-overs and shown tallies below are repeatable.
        qel::SetRandomSeed(7);
    }
    // The music table: "m01" ... with titles of 12 characters, and 25 for the last.
    static void FillTable(int count) {
        for (int i = 1; i <= count; ++i) {
            // Two digits from i / 10 and i % 10: i = 7 gives "m07" and i = 25 gives "m25"; past 99
            // the tens digit leaves '0'..'9'.
            const std::u16string name = u"m" + std::u16string(1, char16_t(u'0' + i / 10)) + char16_t(u'0' + i % 10);
            const std::u16string title = i == count ? std::u16string(25, u'T') : std::u16string(12, u'T');
            // Every piece gets 3 and 20, which heard rows show as "3:20".
            avg::SetMusic(name.c_str(), 3, 20, title.c_str());
        }
    }
};

TEST_F(MusicRoomTest, HeardPiecesShowTheirTitleAndLengthAndOthersAreMasked) {
    OpenGame({});
    FillTable(25);
    // "M07" in capitals still marks row 6 as heard, so the heard lookup ignores case.
    for (const char16_t* heard : {u"m02", u"M07", u"m20"}) avg::SetReadyMusic(heard);
    avg::Music room;
    ASSERT_EQ(room.GetRows().size(), 25u);
    int playable = 0;
    for (size_t i = 0; i < 25; ++i) {
        SCOPED_TRACE(i);
        avg::MusicButton* row = room.GetRows()[i];
        // Rows 1, 6 and 19 are "m02", "m07" and "m20"; each other row must have no click handler
        // and be drawn at a quarter alpha.
        const bool heard = i == 1 || i == 6 || i == 19;
        playable += bool(row->OnClick) ? 1 : 0;
        EXPECT_EQ(bool(row->OnClick), heard);
        EXPECT_EQ(row->Alpha, heard ? 1.0f : 0.25f);
        EXPECT_EQ(Text(row->GetRightText()), heard ? u"3:20" : u"");
        // The step is truncated once and then multiplied: row i sits at i * int(char height *
        // 1.1), not at int(i * height * 1.1).
        EXPECT_EQ(row->GetTop(), float(int(i) * int(avg::MenuFont->GetCharHeight() * 1.1)));
    }
    EXPECT_EQ(playable, 3);
    EXPECT_EQ(Text(room.GetRows()[6]->GetLeftText()), u"07.TTTTTTTTTTTT");
    // The first row holds the focus even though that piece is unheard and cannot be played.
    EXPECT_TRUE(room.GetRows()[0]->IsFocused());

    struct Case {
        int index;
        std::u16string title;
        bool heard;
        std::u16string text;
    } cases[] = {
        {6, u"ABCDEFGHIJKL", false, u"07.????????????"},
        {24, std::u16string(25, u'x'), false, u"25." + std::u16string(20, u'?')},
        {2, u"", false, u"03."},
        {2, u"主题", true, u"03.主题"},
    };
    // An unheard title becomes one '?' per character and is cut to 20 characters (25 'x' give 20
    // '?'); an empty title leaves only the number; a heard title is shown as written, non-ASCII
    // included.
    for (const Case& c : cases) EXPECT_EQ(Text(avg::MusicRowText(c.index, c.title.c_str(), c.heard)), c.text);
}

TEST_F(MusicRoomTest, ARowPlaysItsLineOfTheListAndTheLabelShowsTheTime) {
    // The list's lines map rows to file names: row index 2 plays its third line, "three".
    OpenGame({}, ArchiveFiles().Add(u"BGM\\files.list", Ascii("one\r\ntwo\r\nthree\r\n")));
    FillTable(3);
    avg::SetReadyMusic(u"m03");
    auto* room = Run(new avg::Music);
    room->GetRows()[2]->OnClick(room->GetRows()[2]);
    Frame();
    auto* player = dynamic_cast<avg::MusicPlay*>(Active());
    ASSERT_NE(player, nullptr);
    // Without sound the piece still becomes current.
    EXPECT_EQ(std::u16string(avg::GetCurrentMusicName()), u"three");
    Frame();
    // Before the piece's length is known, both halves of the label read zero.
    EXPECT_EQ(Text(player->GetTimeLabel()->Text), u"00:00 / 00:00");

    // A total of 200000 ms is 3:20; 65 s gives 01:05, 199.9 s is truncated to 03:19, and a
    // negative position gives "00:00" alone, with no total.
    qel::Time total;
    total.SetMilliSecond(200000);
    struct Case {
        double position;
        const char16_t* text;
    } cases[] = {{65, u"01:05 / 03:20"}, {0, u"00:00 / 03:20"}, {-1, u"00:00"}, {199.9, u"03:19 / 03:20"}};
    for (const Case& c : cases) EXPECT_EQ(Text(avg::MusicTimeText(c.position, total)), c.text);

    // A right click closes the player, and after one frame the room is active again.
    player->Proc_MouseRightUp(1, 1, 0);
    Frame();
    EXPECT_EQ(Active(), room);
}

// A 1024 by 768 picture is scaled to between 1000 and 1200 wide, centred on x 400, with a
// horizontal drift of at most 0.1 either way.
TEST_F(MusicRoomTest, SlidesOverfillTheCanvasAndHandOverOnTime) {
    OpenGame({}, ArchiveFiles()
                     .Add(u"Event\\AllCG.list", Ascii("EvXAI01\r\n"))
                     .Add(u"Event\\AI\\EvXAI01.KPT", SolidPicture(1024, 768, {{255, 0, 0, 255}})));
    avg::CreatePictureBuffer();
    auto* player = Run(new avg::MusicPlay(u"01.x"));
    for (int i = 0; i < 50; ++i) {
        std::unique_ptr<avg::Effect> slide = player->NewSlide();
        ASSERT_NE(slide, nullptr);
        const float width = slide->corners[1].x - slide->corners[0].x;
        EXPECT_GE(width, 1000);
        EXPECT_LE(width, 1200);
        EXPECT_NEAR((slide->corners[0].x + slide->corners[1].x) / 2, 400, 0.01);
        EXPECT_GE(slide->drift_x, -0.1);
        EXPECT_LE(slide->drift_x, 0.1);
    }
    std::vector<int> hand_overs;
    avg::Effect* current = player->GetCurrentSlide();
    // Over 620 frames the current slide changes three times, near frames 150, 350 and 600, gaps of
    // 150, 200 and 250 frames in this seeded run.
    for (int frame = 1; frame <= 620; ++frame) {
        Frame();
        if (player->GetCurrentSlide() != current) {
            hand_overs.push_back(frame);
            current = player->GetCurrentSlide();
        }
    }
    ASSERT_EQ(hand_overs.size(), 3u);
    EXPECT_NEAR(hand_overs[0], 150, 1);
    EXPECT_NEAR(hand_overs[1], 350, 1);
    EXPECT_NEAR(hand_overs[2], 600, 1);
    // The bar (two menu-font lines high) darkens the red picture to a quarter; below it the
    // picture is full.
    const int bar = 2 * qel::test::kFontHeight;
    EXPECT_NEAR(qel::test::ReadCanvasPixel(400, 2)[0], 64, 2);
    EXPECT_NEAR(qel::test::ReadCanvasPixel(400, bar - 2)[0], 64, 2);
    EXPECT_EQ(qel::test::ReadCanvasPixel(400, bar + 2)[0], 255);
    EXPECT_EQ(qel::test::ReadCanvasPixel(400, 300)[0], 255);
}

// Every line of the list is shown in turn, the locked pictures among them, and showing a picture
// never marks it seen.
TEST_F(MusicRoomTest, SlidesComeFromEveryLineAndMarkNothingSeen) {
    const char16_t* names[] = {u"EvXAI01", u"EvXAI02", u"EvXAI03"};
    ArchiveFiles data;
    data.Add(u"Event\\AllCG.list", Ascii("EvXAI01\r\nEvXAI02\r\nEvXAI03\r\n"));
    // Told apart by their widths.
    for (int i = 0; i < 3; ++i)
        data.Add(u"Event\\AI\\" + std::u16string(names[i]) + u".KPT", SolidPicture(1000 + i, 700, {{255, 0, 0, 255}}));
    OpenGame({}, data);
    avg::CreatePictureBuffer();
    // Only EvXAI02 is marked seen beforehand; the checks at the end show that sixty slides change
    // no seen flag.
    avg::SetReadyCG(u"EvXAI02");
    auto* player = Run(new avg::MusicPlay(u"01.x"));
    int shown[3] = {};
    for (int i = 0; i < 60; ++i) {
        std::unique_ptr<avg::Effect> slide = player->NewSlide();
        ASSERT_NE(slide, nullptr);
        ASSERT_NE(slide->picture.Get(), nullptr);
        const int index = slide->picture.Get()->GetWidth() - 1000;
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 3);
        ++shown[index];
    }
    // Each of the three lines must turn up more than 5 times in 60 draws, so unseen pictures are
    // shown too.
    for (int i = 0; i < 3; ++i) EXPECT_GT(shown[i], 5) << "line " << i;
    EXPECT_FALSE(avg::IsCGSeen(u"EvXAI01"));
    EXPECT_TRUE(avg::IsCGSeen(u"EvXAI02"));
    EXPECT_FALSE(avg::IsCGSeen(u"EvXAI03"));
}

TEST_F(MusicRoomTest, WithoutPicturesTheShowStaysBlackAndStillFades) {
    // Without a list there is no next slide at all; with a list whose picture is missing a slide
    // still exists, yet the canvas stays black either way.
    for (bool has_list : {false, true}) {
        SCOPED_TRACE(has_list);
        ArchiveFiles data;
        if (has_list) data.Add(u"Event\\AllCG.list", Ascii("EvXAI05\r\n"));  // the picture is missing
        OpenGame({}, data);
        avg::CreatePictureBuffer();
        auto* player = Run(new avg::MusicPlay(u"99.none"));
        EXPECT_EQ(player->GetNextSlide() != nullptr, has_list);
        for (int frame = 0; frame < 200; ++frame) Frame();
        EXPECT_EQ(player->GetCurrentSlide() != nullptr, has_list);
        EXPECT_EQ(qel::test::ReadCanvasPixel(400, 300), (story_test::Pixel{0, 0, 0, 255}));
        // The flow and the game data are dropped so that the second pass opens a fresh game.
        flow_.reset();
        avg::FreeGameData();
    }
}

}  // namespace

// The movie list: its table from the data script, the buttons' cells, locked entries, and playing
// an entry with the paths of the quality setting.
#include "game/screens/Movie.h"

#include "engine/app/InputCodes.h"
#include "engine/gui/TheoraMovie.h"
#include "game/screens/KSButton.h"
#include "game/story/Config.h"
#include "game/story/MoviePaths.h"
#include "game/story/Music.h"
#include "game/story/SystemFlag.h"
#include "screens/ExtrasFixture.h"

namespace {

using namespace screen_test;
using story_test::SolidPicture;
using story_test::Text;

class MovieListTest : public ExtrasTest {
protected:
    void OpenMovies(std::u16string calls) {
        OpenGame(ArchiveFiles().Script(u"Movie.CPP", u"func main() { " + calls + u" }"),
                 ArchiveFiles().Add(u"Movie\\Movie.KPT", SolidPicture(8, 6, {{255, 0, 0, 255}, {0, 255, 0, 255}})));
    }
};

TEST_F(MovieListTest, TheQualitySettingPicksTheFolder) {
    struct Case {
        int quality;
        const char16_t* path;
    } cases[] = {{0, u"Movie\\OP.ogv"}, {1, u"Movie\\1mb\\OP.ogv"}, {2, u"Movie\\2mb\\OP.ogv"}, {3, u"Movie\\4mb\\OP.ogv"},
                 {9, u"Movie\\OP.ogv"}};
    for (const Case& c : cases) {
        avg::ConfigGlobals.graphics.movie_quality = uint8_t(c.quality);
        EXPECT_EQ(Text(avg::MovieVideoPath(u"OP")), c.path);
    }
    EXPECT_EQ(Text(avg::MovieSoundPath(u"BGM05")), u"BGM\\BGM05.ogg");
}

TEST_F(MovieListTest, EntriesFillRowsOfThreeCentredOnTheCanvas) {
    OpenMovies(u"SetMovie(\"OP\", \"BGM05\"); SetMovie(\"ED\", \"BGM06\"); SetMovie(\"EX\", \"BGM07\");");
    avg::SetMovieSeen(u"op");
    avg::SetMovieSeen(u"ex");
    {
        avg::Movie list;
        ASSERT_EQ(list.entries.GetCount(), 3);
        EXPECT_EQ(Text((*list.entries.GetItem(0))->sound), u"BGM05");
        const float xs[] = {12, 272, 532};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            avg::KSFrameButton* button = list.GetButtons()[size_t(i)];
            EXPECT_EQ(button->GetLeft(), xs[i]);
            EXPECT_EQ(button->GetTop(), 207);
            EXPECT_EQ(button->GetWidth(), 248);
            EXPECT_EQ(button->GetHeight(), 186);
            EXPECT_EQ(bool(button->OnClick), i != 1);
        }
        // Seen entries show their thumbnails; a layer past the picture's last leaves the button empty.
        EXPECT_EQ(list.GetButtons()[0]->layer, list.thumbnails->GetLayer(0));
        EXPECT_EQ(list.GetButtons()[1]->layer, list.placeholder->GetLayer(0));
        EXPECT_EQ(list.GetButtons()[2]->layer, nullptr);
    }
    avg::FreeGameData();
    OpenMovies(u"SetMovie(\"A\", \"s\"); SetMovie(\"B\", \"s\"); SetMovie(\"C\", \"s\"); SetMovie(\"D\", \"s\");");
    avg::Movie two_rows;
    ASSERT_EQ(two_rows.GetButtons().size(), 4u);
    const float top = (600 - (2 * 186 + 12)) / 2.0f;
    EXPECT_EQ(two_rows.GetButtons()[0]->GetTop(), float(int(top)));
    EXPECT_EQ(two_rows.GetButtons()[3]->GetTop(), float(int(top + 198)));
    EXPECT_EQ(two_rows.GetButtons()[3]->GetLeft(), 12);
}

TEST_F(MovieListTest, AnEmptyTableGivesAnEmptyList) {
    OpenMovies(u"");
    avg::Movie list;
    EXPECT_TRUE(list.GetButtons().empty());
}

TEST_F(MovieListTest, ASeenEntryPlaysAndTheListComesBack) {
    avg::ConfigGlobals.graphics.movie_quality = 2;
    OpenMovies(u"SetMovie(\"OP\", \"BGM05\"); SetMovie(\"ED\", \"BGM06\");");
    avg::SetMovieSeen(u"OP");
    avg::PlayMusic(u"theme", true);
    auto* list = Run(new avg::Movie);
    list->GetButtons()[0]->OnClick(list->GetButtons()[0]);
    // A second click in the same poll keeps the first movie.
    qel::FlowObject* movie = list->next_object;
    list->GetButtons()[0]->OnClick(list->GetButtons()[0]);
    EXPECT_EQ(list->next_object, movie);
    EXPECT_EQ(list->GetFlowState(), qel::FlowObject::fosCall);
    EXPECT_EQ(avg::GetCurrentMusicName(), nullptr);
    Frame();
    ASSERT_NE(dynamic_cast<qel::TheoraMovie*>(Active()), nullptr);
    // The movie is not in the archive: it ends at its first drawing and the list comes back.
    for (int i = 0; i < 3 && Active() != list; ++i) Frame();
    EXPECT_EQ(Active(), list);
    EXPECT_FALSE(avg::IsMovieSeen(u"ED"));
    EXPECT_EQ(avg::MovieSeenList.GetCount(), 1);
}

// The list is played from the keyboard too: the first entry has the focus, Enter plays it, and the
// arrow keys move to the next.
TEST_F(MovieListTest, TheKeyboardPlaysTheSelectedEntry) {
    OpenMovies(u"SetMovie(\"OP\", \"BGM05\"); SetMovie(\"ED\", \"BGM06\");");
    avg::SetMovieSeen(u"OP");
    avg::SetMovieSeen(u"ED");
    auto* list = Run(new avg::Movie);
    Frame();
    EXPECT_TRUE(list->GetButtons()[0]->IsFocused());
    EXPECT_TRUE(list->Proc_KeyDown(qel::KeyEnter));
    EXPECT_EQ(list->GetFlowState(), qel::FlowObject::fosCall);
    Frame();
    ASSERT_NE(dynamic_cast<qel::TheoraMovie*>(Active()), nullptr);
    for (int i = 0; i < 3 && Active() != list; ++i) Frame();
    ASSERT_EQ(Active(), list);
    list->Proc_KeyDown(qel::KeyRight);
    EXPECT_TRUE(list->GetButtons()[1]->IsFocused());
}

}  // namespace

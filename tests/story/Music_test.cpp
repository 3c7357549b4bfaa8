// The background music: the player behind PlayMusic, the current name and the heard list, the
// numbered list, the music table of "Music.CPP" and the script commands.
#include "game/story/Music.h"

#include <climits>

#include "engine/script/VexaEngine.h"
#include "story/StoryAudioFixture.h"
#include "support/HeldMixer.h"
#include "support/LogRecorder.h"

namespace {

using namespace story_test;

constexpr double kThemeSeconds = 2.5;
constexpr double kBattleSeconds = 1.75;
constexpr double kChineseSeconds = 1.25;

class MusicTest : public StoryAudioTest {
protected:
    // "theme", "battle" and "主题" in "BGM\", and the list naming them (8-bit, no mark, code page
    // 936: 主题 is D6 F7 CC E2).
    void OpenMusic(const ArchiveFiles& local = {}) {
        Bytes list = Ascii("theme\r\nBattle\r\n");
        list.insert(list.end(), {0xD6, 0xF7, 0xCC, 0xE2, '\r', '\n'});
        OpenGame(local, ArchiveFiles()
                            .Add(u"BGM\\theme.ogg", Tone(330, kThemeSeconds))
                            .Add(u"BGM\\battle.ogg", Tone(440, kBattleSeconds))
                            .Add(u"BGM\\主题.ogg", Tone(550, kChineseSeconds))
                            .Add(u"BGM\\files.list", list));
    }
    static std::u16string Current() {
        const char16_t* name = avg::GetCurrentMusicName();
        return name != nullptr ? name : u"(none)";
    }
};

TEST_F(MusicTest, ThePiecePlayingGoesOnWhenAskedForInAnyCase) {
    OpenMusic();
    EXPECT_NEAR(avg::PlayMusic(u"Theme", true), kThemeSeconds, 0.01);
    qel::AudioPlayer* player = avg::GetMusicPlayer();
    ASSERT_TRUE(IsPlaying(player));
    EXPECT_TRUE(player->GetLoop());
    EXPECT_FLOAT_EQ(player->GetGain(), 0.3f);  // the default music volume, 300
    EXPECT_EQ(Current(), u"theme");
    EXPECT_TRUE(avg::IsMusicSeen(u"theme"));

    // Three tenths of a second are queued ahead: a worker starved that long on a busy machine lets
    // the source run dry until its next wake. Wait for the piece to be well under way instead.
    ASSERT_TRUE(WaitUntil([&] { return avg::GetMusicPosition() > 0.3 && IsPlaying(player); }, 5000));
    // From here the mixer stands still, so the position is read where the call left it.
    qel::test::HeldMixer held;
    ASSERT_TRUE(held.Holds());
    double position = avg::PlayMusic(u"THEME", true);
    EXPECT_EQ(avg::GetMusicPlayer(), player);
    EXPECT_GT(position, 0.1);
    EXPECT_LT(position, kThemeSeconds);
    EXPECT_NEAR(avg::GetMusicPosition(), position, 1e-6);
    EXPECT_TRUE(IsPlaying(player));
}

TEST_F(MusicTest, AfterAStopTheSameNameStartsFromTheBeginning) {
    OpenMusic();
    avg::PlayMusic(u"theme", true);
    PauseFor(300);
    avg::StopMusic();
    qel::AudioPlayer* emptied = avg::GetMusicPlayer();
    ASSERT_NE(emptied, nullptr);  // the emptied player stays until the next piece
    EXPECT_FALSE(emptied->IsLoaded());
    EXPECT_EQ(avg::GetCurrentMusicName(), nullptr);
    EXPECT_EQ(avg::GetMusicPosition(), 0.0);

    qel::test::HeldMixer held;  // the new start is read before any of it has played
    ASSERT_TRUE(held.Holds());
    EXPECT_NEAR(avg::PlayMusic(u"theme", false), kThemeSeconds, 0.01);
    ASSERT_TRUE(IsPlaying(avg::GetMusicPlayer()));
    EXPECT_FALSE(avg::GetMusicPlayer()->GetLoop());
    EXPECT_EQ(avg::GetMusicPosition(), 0.0);
}

TEST_F(MusicTest, UnderSkipModeTheOldPieceStopsAndTheNextRequestStartsTheNewOne) {
    OpenMusic();
    avg::PlayMusic(u"theme", true);
    avg::SkipMode = true;
    EXPECT_EQ(avg::PlayMusic(u"Battle", true), 0.0);
    EXPECT_EQ(avg::GetMusicPlayer(), nullptr);
    EXPECT_EQ(Current(), u"battle");
    EXPECT_TRUE(avg::IsMusicSeen(u"battle"));

    avg::SkipMode = false;
    EXPECT_NEAR(avg::PlayMusic(u"battle", true), kBattleSeconds, 0.01);
    EXPECT_TRUE(IsPlaying(avg::GetMusicPlayer()));
}

TEST_F(MusicTest, AMissingPieceIsCurrentAndHeardButSilent) {
    OpenMusic();
    avg::PlayMusic(u"theme", true);
    qel::test::LogRecorder log;
    EXPECT_EQ(avg::PlayMusic(u"Lost", true), 0.0);
    EXPECT_EQ(log.Errors(), (std::vector<std::u16string>{u"播放音乐<BGM\\lost.ogg>失败！"}));
    EXPECT_EQ(avg::GetMusicPlayer(), nullptr);
    EXPECT_EQ(Current(), u"lost");
    EXPECT_TRUE(avg::IsMusicSeen(u"lost"));
}

TEST_F(MusicTest, ADamagedPieceIsLoggedAndSilent) {
    OpenGame({}, ArchiveFiles().Add(u"BGM\\broken.ogg", qel::test::BreakVorbisCodebooks(Tone(330, 1.0))));
    qel::test::LogRecorder log;
    EXPECT_EQ(avg::PlayMusic(u"broken", true), 0.0);
    // The decoder's own line when it loads, then the refusal.
    const std::vector<std::u16string> lines = log.Texts(qel::test::LogRecorder::Kind::Info);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), u"无法播放声音<BGM\\broken.ogg>");
}

TEST_F(MusicTest, PiecesByNumberFollowTheLinesOfTheList) {
    OpenMusic();
    struct Case {
        int32_t number;
        double seconds;  // 0: nothing starts and the current piece stays
        std::u16string current;
    } cases[] = {
        {1, kThemeSeconds, u"theme"},  {2, kBattleSeconds, u"battle"}, {3, kChineseSeconds, u"主题"},
        {0, 0.0, u"主题"},             {4, 0.0, u"主题"},              {-1, 0.0, u"主题"},
        {INT_MIN, 0.0, u"主题"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        qel::AudioPlayer* before = avg::GetMusicPlayer();
        EXPECT_NEAR(avg::PlayMusicByIndex(c.number, true), c.seconds, 0.01);
        EXPECT_EQ(Current(), c.current);
        if (c.seconds == 0.0) {
            EXPECT_EQ(avg::GetMusicPlayer(), before);
        }
        EXPECT_TRUE(IsPlaying(avg::GetMusicPlayer()));
    }
}

TEST_F(MusicTest, WithoutAListNoNumberPlays) {
    OpenGame({}, ArchiveFiles().Add(u"BGM\\theme.ogg", Tone(330, kThemeSeconds)));
    EXPECT_EQ(avg::PlayMusicByIndex(1, true), 0.0);
    EXPECT_EQ(avg::GetMusicPlayer(), nullptr);
    EXPECT_EQ(avg::GetCurrentMusicName(), nullptr);
}

TEST_F(MusicTest, TheMusicScriptFillsTheTable) {
    OpenMusic(ArchiveFiles().Script(u"Music.CPP",
                                    u"func main() { SetMusic(\"Theme\", 2, 30, \"主题曲\"); "
                                    u"SetMusic(\"battle\", 1, 5, \"\"); SetMusic(\"THEME\", 0, 1, \"Again\"); }"));
    avg::InitGameData();
    ASSERT_EQ(avg::GetMusicCount(), 3);  // a name set twice stands twice
    const avg::bgm::MusicInfo* first = avg::GetMusicInfo(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Text(first->name), u"battle");
    EXPECT_EQ(first->minutes, 1);
    EXPECT_EQ(first->seconds, 5);
    EXPECT_EQ(Text(avg::GetMusicInfo(1)->name), u"theme");
    EXPECT_EQ(Text(avg::GetMusicInfo(2)->name), u"theme");
    EXPECT_EQ(avg::GetMusicInfo(3), nullptr);
    EXPECT_EQ(avg::GetMusicInfo(-1), nullptr);

    const char16_t* title = avg::GetMusicTitle(u"theme");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(std::u16string(title) == u"主题曲" || std::u16string(title) == u"Again");
    EXPECT_EQ(avg::GetMusicTitle(u"Theme"), nullptr);  // looked up as given
    EXPECT_EQ(avg::GetMusicTitle(u"none"), nullptr);

    EXPECT_EQ(avg::GetCurrentMusicTitle(), nullptr);
    avg::PlayMusic(u"Battle", true);
    ASSERT_NE(avg::GetCurrentMusicTitle(), nullptr);
    EXPECT_EQ(std::u16string(avg::GetCurrentMusicTitle()), u"");
}

std::vector<int32_t> hits;
void Hit(int32_t n) { hits.push_back(n); }

TEST_F(MusicTest, ScriptsGetWholeSecondsAndStopThePiece) {
    OpenMusic();
    std::unique_ptr<qel::VexaVM> engine(qel::CreateVexaEngine());
    ASSERT_TRUE(avg::BindMusicFunctions(*engine));
    ASSERT_TRUE(engine->MapFunction(u"void Hit(int)", &Hit));
    ASSERT_TRUE(engine->AddScript(u"func main() {"
                                  u" if (MUS_STA(\"Theme\") == 2) { Hit(1); }"
                                  u" if (MUS_FLG(\"theme\") == 0) { Hit(2); }"
                                  u" if (MUS_FLG(\"battle\") == 1) { Hit(3); }"
                                  u" if (MUS_STA(\"lost\") == 0) { Hit(4); }"
                                  u" MUS_STA(\"theme\"); MUS_STP(); }",
                                  -1));
    hits.clear();
    ASSERT_TRUE(engine->Run(u"main"));
    EXPECT_EQ(hits, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(avg::GetCurrentMusicName(), nullptr);
    ASSERT_NE(avg::GetMusicPlayer(), nullptr);
    EXPECT_FALSE(avg::GetMusicPlayer()->IsLoaded());
}

TEST_F(MusicTest, VolumesAboveTheRangeAreFullVolume) {
    OpenMusic();
    avg::ConfigGlobals.audio.bgm = 4000;  // as an edited "Config.TDF" may hold
    avg::PlayMusic(u"theme", true);
    ASSERT_NE(avg::GetMusicPlayer(), nullptr);
    EXPECT_FLOAT_EQ(avg::GetMusicPlayer()->GetGain(), 1.0f);
    struct Case {
        uint32_t volume;
        float gain;
    } cases[] = {{0, 0.0f}, {250, 0.25f}, {1000, 1.0f}, {1001, 1.0f}, {0x80000000u, 1.0f}, {0xFFFFFFFFu, 1.0f}};
    for (const Case& c : cases) {
        avg::SetMusicVolume(c.volume);
        EXPECT_FLOAT_EQ(avg::GetMusicPlayer()->GetGain(), c.gain) << c.volume;
    }
    avg::FreeMusicPlayer();
    EXPECT_EQ(avg::GetMusicPlayer(), nullptr);
    avg::SetMusicVolume(500);  // no player: nothing to do
    EXPECT_EQ(avg::GetMusicPosition(), 0.0);
}

}  // namespace

// The lives of the story's players: the game data's start and end with everything sounding, an
// effect replaced every frame, and a game without OpenAL, silent throughout.
#include "story/StoryAudioFixture.h"
#include "support/LogRecorder.h"

namespace {

using namespace story_test;

ArchiveFiles SoundData() {
    return ArchiveFiles()
        .Add(u"BGM\\theme.ogg", Tone(330, 2.0))
        .Add(u"SE\\door.ogg", Tone(600, 1.25))
        .Add(u"SE\\rainL.ogg", Tone(700, 1.5))
        .Add(u"SystemSE\\sysse10.ogg", Tone(1000, 0.5))
        .Add(u"BGM\\files.list", Ascii("theme\r\n"));
}

class StoryAudioLifetime : public StoryAudioTest {
protected:
    void OpenAll() {
        WriteArchive("Voice.KAR", ArchiveFiles().Add(u"v001.ogg", Tone(500, 1.5)));
        OpenGame(ArchiveFiles()
                     .Script(u"Music.CPP", u"func main() { SetMusic(\"Theme\", 0, 2, \"Theme\"); }")
                     .Script(u"Character.CPP", u"func main() { SetCharacter(\"AI\", \"Ai\", 1); }"),
                 SoundData());
        avg::InitGameData();
    }
};

TEST_F(StoryAudioLifetime, TheGameDataEndsWhileEverythingSounds) {
    OpenAll();
    EXPECT_EQ(avg::GetMusicCount(), 1);
    ASSERT_NE(avg::GetSystemSoundBuffer(10), nullptr);
    avg::PlayMusic(u"theme", true);
    avg::PlaySoundEffect(0, u"rainL");
    avg::PlaySoundEffect(1, u"door");
    avg::PlayVoice(u"v001");
    avg::PlaySystemSound(avg::SystemSoundHover, false);
    PauseFor(150);
    // A worker starved on a busy machine lets its source run dry until its next wake: each is
    // waited for, with a generous deadline, rather than read once.
    for (qel::AudioPlayer* player : {avg::GetMusicPlayer(), avg::GetSoundEffectPlayer(0),
                                     avg::GetSoundEffectPlayer(1), avg::GetVoicePlayer()})
        EXPECT_TRUE(WaitUntil([player] { return IsPlaying(player); }, 5000));
    EXPECT_EQ(avg::GetSystemSoundSource()->GetState(), qel::AL_PLAYING);

    avg::FreeGameData();
    EXPECT_EQ(avg::GetMusicPlayer(), nullptr);
    EXPECT_EQ(avg::GetSoundEffectPlayer(0), nullptr);
    EXPECT_EQ(avg::GetSoundEffectPlayer(1), nullptr);
    EXPECT_EQ(avg::GetVoicePlayer(), nullptr);
    EXPECT_EQ(avg::GetSystemSoundSource(), nullptr);
    EXPECT_EQ(avg::DataArchive, nullptr);
    EXPECT_EQ(avg::VoiceArchive, nullptr);
    // The music table stays with the program's globals; the current name goes with them.
    EXPECT_EQ(avg::GetMusicCount(), 1);
    EXPECT_NE(avg::GetCurrentMusicName(), nullptr);
    avg::ExitMusicGlobals();
    EXPECT_EQ(avg::GetMusicCount(), 0);
    EXPECT_EQ(avg::GetCurrentMusicName(), nullptr);
}

TEST_F(StoryAudioLifetime, AnEffectReplacedEveryFrameStopsTheOldWorkerAndPlays) {
    OpenAll();
    constexpr int kFrames = 150;  // two and a half seconds at 60 frames a second
    for (int frame = 0; frame < kFrames; ++frame) {
        // The old worker is asleep between its refills, most of the time: the replacement stops it
        // there, and its sleep ends on the stop request (ThreadTest.TerminateStopsAndJoins...
        // shows that with a sleep that would outlast the test).
        avg::PlaySoundEffect(0, frame % 2 == 0 ? u"door" : u"rainL");
        ASSERT_TRUE(IsPlaying(avg::GetSoundEffectPlayer(0))) << frame;
        PauseFor(16);
    }
}

class SilentGame : public StoryAudioLifetime {
protected:
    SilentGame() { open_audio_ = false; }
};

TEST_F(SilentGame, WithoutOpenALEveryCallIsSilentAndGivesZero) {
    qel::test::LogRecorder log;
    OpenAll();
    EXPECT_EQ(avg::PlayMusic(u"theme", true), 0.0);
    EXPECT_EQ(avg::PlayMusicByIndex(1, true), 0.0);
    EXPECT_EQ(avg::GetMusicPosition(), 0.0);
    avg::SetMusicVolume(500);
    avg::PlaySoundEffect(0, u"rainL");
    avg::PlaySoundEffect(1, u"door");
    // The looping name is kept as with sound, so a save made now is the same.
    ASSERT_NE(avg::GetLoopingSoundEffectName(0), nullptr);
    EXPECT_EQ(std::u16string(avg::GetLoopingSoundEffectName(0)), u"rainL");
    avg::SetSoundEffectVolume(500);
    avg::PlaySystemSound(avg::SystemSoundHover, false);
    avg::PlaySystemSound(avg::SystemSoundStart, true);
    EXPECT_EQ(avg::PlayVoice(u"v001"), 0.0);
    avg::StopVoice();
    avg::StopSoundEffect(0);
    avg::StopAllSoundEffects();
    avg::StopMusic();
    EXPECT_EQ(avg::GetMusicPlayer(), nullptr);
    EXPECT_EQ(avg::GetSoundEffectPlayer(0), nullptr);
    EXPECT_EQ(avg::GetVoicePlayer(), nullptr);
    EXPECT_EQ(avg::GetSystemSoundBuffer(10), nullptr);
    EXPECT_TRUE(avg::IsMusicSeen(u"theme"));
    avg::FreeGameData();
    EXPECT_TRUE(log.Texts(qel::test::LogRecorder::Kind::Error).empty());
}

}  // namespace

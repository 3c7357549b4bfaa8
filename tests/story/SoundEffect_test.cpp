// The story's two effect channels, their looping names and script commands, and the system
// sounds on their shared source.
#include "game/story/SoundEffect.h"

#include "engine/script/VexaEngine.h"
#include "story/StoryAudioFixture.h"
#include "support/LogRecorder.h"

namespace {

using namespace story_test;

// Kept unequal so a player's length shows which file it holds: every looping case names the rain
// file (1.5 s) and every other case the door file (1.25 s).
constexpr double kDoorSeconds = 1.25;
constexpr double kRainSeconds = 1.5;

class SoundEffectTest : public StoryAudioTest {
protected:
    // Effects "door" and "rainL"; system sounds 1 (0.4 s), 6 (1.5 s) and 10 (0.2 s), the others
    // missing.
    void OpenSounds() {
        OpenGame({}, ArchiveFiles()
                         .Add(u"SE\\door.ogg", Tone(600, kDoorSeconds))
                         .Add(u"SE\\rainL.ogg", Tone(700, kRainSeconds))
                         .Add(u"SystemSE\\sysse01.ogg", Tone(800, 0.4))
                         .Add(u"SystemSE\\sysse06.ogg", Tone(900, 1.5))
                         .Add(u"SystemSE\\sysse10.ogg", Tone(1000, 0.2)));
        avg::InitSoundEffects();
    }
    // Maps a null name to "(none)" so the tests can compare it as a string, including against a
    // case's name.
    static std::u16string LoopingName(int32_t channel) {
        const char16_t* name = avg::GetLoopingSoundEffectName(channel);
        return name != nullptr ? name : u"(none)";
    }
    static double LengthOn(int32_t channel) {
        qel::AudioPlayer* player = avg::GetSoundEffectPlayer(channel);
        return player != nullptr ? player->GetLength() : -1.0;
    }
    // The buffer the system source plays: the number of the system sound, 0 for none.
    static int32_t LinkedSystemSound() {
        qel::AudioSource* source = avg::GetSystemSoundSource();
        if (source == nullptr || !source->HasSource()) return 0;
        qel::ALint buffer = 0;
        qel::AL.alGetSourcei(source->GetIndex(), qel::AL_BUFFER, &buffer);
        for (int32_t n = 1; n <= avg::kSystemSoundCount; ++n) {
            qel::AudioBuffer* loaded = avg::GetSystemSoundBuffer(n);
            if (loaded != nullptr && qel::ALint(loaded->GetIndex()) == buffer) return n;
        }
        return 0;
    }
    // False both when there is no system source and when the source has stopped or ended.
    static bool SystemSoundPlays() {
        return avg::GetSystemSoundSource() != nullptr && avg::GetSystemSoundSource()->GetState() == qel::AL_PLAYING;
    }
};

// Each case names the file differently. "rainl" and "RAINL" still play the 1.5 s rain file and
// loop, so both the file lookup and the loop letter are checked without regard to case.
TEST_F(SoundEffectTest, EveryCommandPlaysOnItsChannelAndTheLastLetterDecidesTheLoop) {
    OpenSounds();
    struct Case {
        const char16_t* command;
        const char16_t* name;
        int32_t channel;
        bool loops;
    } cases[] = {
        {u"SE_STA0", u"rainL", 0, true},   {u"SE_STA0", u"door", 0, false},   {u"SE_STA1", u"rainl", 1, true},
        {u"SE_PLY", u"door", 0, false},    {u"SE_PLY0", u"rainL", 0, true},   {u"SE_PLY1", u"door", 1, false},
        {u"SE_STA0_L", u"door", 0, false}, {u"SE_STA1_L", u"RAINL", 1, true}, {u"SE_PLY_L", u"door", 0, false},
        {u"SE_PLY0_L", u"rainL", 0, true}, {u"SE_PLY1_L", u"door", 1, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        // Resets both channels before each case so the check on the other channel sees no player
        // left by an earlier case.
        avg::InitSoundEffects();
        std::unique_ptr<qel::VexaVM> engine(qel::CreateVexaEngine());
        ASSERT_TRUE(avg::RegisterSoundEffectFunctions(*engine));
        // Builds, for example, func main() { SE_STA1("rainl"); } so that the command goes through
        // the registered script binding.
        std::u16string script = u"func main() { " + std::u16string(c.command) + u"(\"" + c.name + u"\"); }";
        ASSERT_TRUE(engine->AddScript(script.c_str(), -1));
        ASSERT_TRUE(engine->Run(u"main"));

        EXPECT_EQ(avg::GetSoundEffectPlayer(1 - c.channel), nullptr);
        qel::AudioPlayer* player = avg::GetSoundEffectPlayer(c.channel);
        ASSERT_TRUE(IsPlaying(player));
        EXPECT_NEAR(player->GetLength(), c.loops ? kRainSeconds : kDoorSeconds, 0.01);
        EXPECT_EQ(player->GetLoop(), c.loops);
        // A looping channel keeps the name exactly as the script gave it, e.g. "RAINL" stays in
        // upper case. A channel that does not loop keeps no name.
        EXPECT_EQ(LoopingName(c.channel), c.loops ? std::u16string(c.name) : u"(none)");
        EXPECT_FLOAT_EQ(player->GetGain(), 0.8f);  // the default effect volume, 800
    }
}

// The log recorder starts only after the rain effect plays, so it sees only the two plays of
// missing files.
TEST_F(SoundEffectTest, AMissingEffectLeavesTheEarlierOnePlayingWhileTheNameChanges) {
    OpenSounds();
    avg::PlaySoundEffect(0, u"rainL");
    qel::AudioPlayer* rain = avg::GetSoundEffectPlayer(0);
    ASSERT_TRUE(IsPlaying(rain));
    qel::test::LogRecorder log;

    avg::PlaySoundEffect(0, u"thunder");
    EXPECT_EQ(avg::GetSoundEffectPlayer(0), rain);
    EXPECT_TRUE(IsPlaying(rain));
    // The missing non-looping "thunder" still clears the looping name, while the rain player goes
    // on.
    EXPECT_EQ(LoopingName(0), u"(none)");

    avg::PlaySoundEffect(0, u"stormL");
    EXPECT_EQ(avg::GetSoundEffectPlayer(0), rain);
    // A looping name is recorded even though no "stormL" file exists.
    EXPECT_EQ(LoopingName(0), u"stormL");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SoundEffectTest, StoppingAChannelKeepsItsPlayerAndEmptiesItsName) {
    OpenSounds();
    avg::PlaySoundEffect(0, u"rainL");
    avg::PlaySoundEffect(1, u"rainL");
    std::unique_ptr<qel::VexaVM> engine(qel::CreateVexaEngine());
    ASSERT_TRUE(avg::RegisterSoundEffectFunctions(*engine));
    ASSERT_TRUE(engine->AddScript(u"func main() { SE_STP1(); }", -1));
    ASSERT_TRUE(engine->Run(u"main"));
    ASSERT_NE(avg::GetSoundEffectPlayer(1), nullptr);
    // Stopping leaves the player in place, in the AudioPlayerStopped state rather than destroyed.
    EXPECT_NE(avg::GetSoundEffectPlayer(1)->GetState(), qel::AL_PLAYING);
    EXPECT_EQ(avg::GetSoundEffectPlayer(1)->GetPlayerState(), qel::AudioPlayerStopped);
    EXPECT_EQ(LoopingName(1), u"(none)");
    EXPECT_TRUE(IsPlaying(avg::GetSoundEffectPlayer(0)));
    EXPECT_EQ(LoopingName(0), u"rainL");

    // Stopping both empties both names: a save made now restarts no loop.
    avg::PlaySoundEffect(1, u"rainL");
    // Run with both channels looping, so both names must be cleared by this one call.
    avg::StopAllSoundEffects();
    for (int32_t channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        ASSERT_NE(avg::GetSoundEffectPlayer(channel), nullptr);
        EXPECT_NE(avg::GetSoundEffectPlayer(channel)->GetState(), qel::AL_PLAYING);
        EXPECT_EQ(LoopingName(channel), u"(none)");
    }
}

TEST_F(SoundEffectTest, OtherChannelsAndEmptyNamesChangeNothing) {
    OpenSounds();
    avg::PlaySoundEffect(0, u"rainL");
    qel::AudioPlayer* rain = avg::GetSoundEffectPlayer(0);
    struct Case {
        int32_t channel;
        const char16_t* name;
    } cases[] = {{2, u"door"}, {-1, u"door"}, {0, u""}, {0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        avg::PlaySoundEffect(c.channel, c.name);
        EXPECT_EQ(avg::GetSoundEffectPlayer(0), rain);
        EXPECT_EQ(avg::GetSoundEffectPlayer(1), nullptr);
        EXPECT_EQ(LoopingName(0), u"rainL");
        EXPECT_EQ(LoopingName(1), u"(none)");
    }
    // Queries for an out-of-range channel return null, and stopping that channel leaves channel 0
    // playing.
    EXPECT_EQ(avg::GetLoopingSoundEffectName(2), nullptr);
    EXPECT_EQ(avg::GetSoundEffectPlayer(2), nullptr);
    avg::StopSoundEffect(2);
    EXPECT_TRUE(IsPlaying(rain));
}

TEST_F(SoundEffectTest, TheEffectVolumeReachesBothChannelsAndTheSystemSource) {
    OpenSounds();
    // Gain is the volume divided by 1000, as 800 gives 0.8 above. Here 3000 comes out as 1.0, so
    // gain is held at 1.
    avg::ConfigGlobals.audio.se = 3000;  // as an edited "Config.TDF" may hold
    avg::PlaySoundEffect(0, u"door");
    avg::PlaySoundEffect(1, u"door");
    avg::PlaySystemSound(avg::SystemSoundHover, false);
    EXPECT_FLOAT_EQ(avg::GetSoundEffectPlayer(0)->GetGain(), 1.0f);
    EXPECT_FLOAT_EQ(avg::GetSystemSoundSource()->GetGain(), 1.0f);
    // Changes the gain of the players and the source that already exist. The replay below returns
    // to 1.0, so the configured 3000 is left as it was.
    avg::SetSoundEffectVolume(400);
    EXPECT_FLOAT_EQ(avg::GetSoundEffectPlayer(0)->GetGain(), 0.4f);
    EXPECT_FLOAT_EQ(avg::GetSoundEffectPlayer(1)->GetGain(), 0.4f);
    EXPECT_FLOAT_EQ(avg::GetSystemSoundSource()->GetGain(), 0.4f);
    // Each sound takes the configured volume again.
    avg::PlaySystemSound(avg::SystemSoundHover, false);
    EXPECT_FLOAT_EQ(avg::GetSystemSoundSource()->GetGain(), 1.0f);
    EXPECT_FLOAT_EQ(avg::GetSoundEffectPlayer(1)->GetGain(), 1.0f);
}

TEST_F(SoundEffectTest, AnExclusiveSoundHoldsTheSourceUntilItEnds) {
    OpenSounds();
    // Start is system sound 1 (0.4 s), Hover is 10 and ChoiceOpen is 6, as the linked numbers
    // below show.
    avg::PlaySystemSound(avg::SystemSoundStart, true);
    EXPECT_EQ(LinkedSystemSound(), 1);
    EXPECT_TRUE(SystemSoundPlays());

    avg::PlaySystemSound(avg::SystemSoundHover, false);
    EXPECT_EQ(LinkedSystemSound(), 1);  // dropped
    // Waits for the 0.4 s exclusive sound to finish, allowing up to 3000.
    ASSERT_TRUE(WaitUntil([] { return !SystemSoundPlays(); }, 3000));

    avg::PlaySystemSound(avg::SystemSoundHover, false);
    EXPECT_EQ(LinkedSystemSound(), 10);
    EXPECT_TRUE(SystemSoundPlays());
    // A sound that is not exclusive gives way at once.
    avg::PlaySystemSound(avg::SystemSoundChoiceOpen, false);
    EXPECT_EQ(LinkedSystemSound(), 6);
    EXPECT_TRUE(SystemSoundPlays());
    // An exclusive sound replaces a non-exclusive one that is still playing.
    avg::PlaySystemSound(avg::SystemSoundStart, true);
    EXPECT_EQ(LinkedSystemSound(), 1);
}

// A system sound is decoded whole: one that decodes to more than a minute (a small file of tiny
// packets) is refused with a log line and stays silent, and the next one plays.
TEST_F(SoundEffectTest, ASystemSoundTooLongToHoldIsLoggedAndSilent) {
    // Holds seventy seconds of samples at kToneRate, which decodes to more than the one-minute
    // limit.
    const Bytes seventy_seconds = qel::test::MakeTinyPacketSilence(int64_t{70} * kToneRate, kToneRate);
    OpenGame({}, ArchiveFiles()
                     .Add(u"SystemSE\\sysse02.ogg", seventy_seconds)
                     .Add(u"SystemSE\\sysse10.ogg", Tone(1000, 0.2)));
    avg::InitSoundEffects();
    qel::test::LogRecorder log;
    avg::PlaySystemSound(2, false);
    // The refused sound leaves no buffer behind, so every later play tries the load again.
    EXPECT_EQ(avg::GetSystemSoundBuffer(2), nullptr);
    EXPECT_FALSE(SystemSoundPlays());
    const std::vector<std::u16string> lines = log.Texts(qel::test::LogRecorder::Kind::Info);
    ASSERT_FALSE(lines.empty());
    // The last info line is the expected log text naming the refused file.
    EXPECT_EQ(lines.back(), u"无法播放声音<SystemSE\\sysse02.ogg>");
    avg::PlaySystemSound(avg::SystemSoundHover, false);
    EXPECT_EQ(LinkedSystemSound(), 10);
    EXPECT_TRUE(SystemSoundPlays());
}

// The system sounds share the budget of the sounds held whole: six of 59 seconds (2.6 MB each)
// fit in it, the seventh is refused with the log line of a load that fails and stays silent, and a
// short one still plays. Released, they give the budget back.
TEST_F(SoundEffectTest, SystemSoundsPastTheBudgetOfSoundsHeldWholeAreLoggedAndSilent) {
    const Bytes long_one = qel::test::MakeTinyPacketSilence(int64_t{59} * kToneRate, kToneRate);
    ArchiveFiles files;
    // Builds the names sysse02 to sysse08 from the single digit n, all with the same 59 s content.
    for (int32_t n = 2; n <= 8; ++n) files.Add(u"SystemSE\\sysse0" + std::u16string(1, char16_t(u'0' + n)) + u".ogg", long_one);
    OpenGame({}, files.Add(u"SystemSE\\sysse10.ogg", Tone(1000, 0.2)));
    avg::InitSoundEffects();
    qel::test::LogRecorder log;
    for (int32_t n = 2; n <= 7; ++n) {
        avg::PlaySystemSound(n, false);
        EXPECT_NE(avg::GetSystemSoundBuffer(n), nullptr) << n;
    }
    // Cleared so that the comparison below sees only the line for the seventh sound.
    log.Clear();
    avg::PlaySystemSound(8, false);
    EXPECT_EQ(avg::GetSystemSoundBuffer(8), nullptr);
    EXPECT_FALSE(SystemSoundPlays());
    EXPECT_EQ(log.Texts(qel::test::LogRecorder::Kind::Info),
              std::vector<std::u16string>{u"无法播放声音<SystemSE\\sysse08.ogg>"});
    // The short hover sound still fits under the budget and plays.
    avg::PlaySystemSound(avg::SystemSoundHover, false);
    EXPECT_EQ(LinkedSystemSound(), 10);
    EXPECT_TRUE(SystemSoundPlays());
    avg::ReleaseSoundEffects();
    // Releasing returns every byte the system sounds took from the shared budget.
    EXPECT_EQ(qel::GetWholeSoundBytes(), 0);
}

TEST_F(SoundEffectTest, MissingNumbersAndTheSkipFlagStaySilent) {
    OpenSounds();
    EXPECT_EQ(avg::GetSystemSoundBuffer(2), nullptr);
    ASSERT_NE(avg::GetSystemSoundBuffer(6), nullptr);
    avg::PlaySystemSound(avg::SystemSoundChoiceOpen, false);
    // Numbers with no system sound neither stop nor replace sound 6.
    for (int32_t n : {0, 22, -1, 1000}) {
        avg::PlaySystemSound(n, false);
        EXPECT_EQ(LinkedSystemSound(), 6) << n;
        EXPECT_TRUE(SystemSoundPlays()) << n;
    }
    // In skip mode even a loaded sound is not played.
    avg::SkipMode = true;
    avg::PlaySystemSound(avg::SystemSoundHover, false);
    EXPECT_EQ(LinkedSystemSound(), 6);
    avg::SkipMode = false;

    // A number whose file is missing plays nothing; the source was stopped to take it.
    avg::PlaySystemSound(2, false);
    EXPECT_FALSE(SystemSoundPlays());
    // The stopped source still has buffer 6 attached, so the link reads 6 while nothing plays.
    EXPECT_EQ(LinkedSystemSound(), 6);

    avg::ReleaseSoundEffects();
    // Release removes the system source, so any later play has nothing to play on.
    EXPECT_EQ(avg::GetSystemSoundSource(), nullptr);
    avg::PlaySystemSound(avg::SystemSoundHover, false);  // released: nothing to play on
    // After release, playing a sound does not load its buffer again.
    EXPECT_EQ(avg::GetSystemSoundBuffer(10), nullptr);
}

}  // namespace

// The voice channel: one voice at a time from "Voice.KAR", an archive file or a folder in its place.
#include "game/story/Voice.h"

#include "story/StoryAudioFixture.h"
#include "support/LogRecorder.h"

namespace {

using namespace story_test;

constexpr double kFirstSeconds = 1.5;
constexpr double kSecondSeconds = 0.75;

class VoiceTest : public StoryAudioTest {
protected:
    ArchiveFiles Voices() const {
        return ArchiveFiles().Add(u"v001.ogg", Tone(500, kFirstSeconds)).Add(u"v002.ogg", Tone(650, kSecondSeconds));
    }
};

TEST_F(VoiceTest, ANewVoiceReplacesTheOneSpeakingAtOnce) {
    for (bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "folder" : "archive");
        if (folder) {
            avg::FreeGameData();
            std::filesystem::remove(folder_.Path() / "Voice.KAR");
            WriteFolder("Voice.KAR", Voices());
        } else {
            WriteArchive("Voice.KAR", Voices());
        }
        OpenGame({});
        ASSERT_NE(avg::VoiceArchive, nullptr);
        EXPECT_NEAR(avg::PlayVoice(u"v001"), kFirstSeconds, 0.01);
        ASSERT_TRUE(IsPlaying(avg::GetVoicePlayer()));
        EXPECT_FALSE(avg::GetVoicePlayer()->GetLoop());
        EXPECT_FLOAT_EQ(avg::GetVoicePlayer()->GetGain(), 1.0f);  // the default voice volume, 1000

        EXPECT_NEAR(avg::PlayVoice(u"V002"), kSecondSeconds, 0.01);
        ASSERT_TRUE(IsPlaying(avg::GetVoicePlayer()));
        EXPECT_NEAR(avg::GetVoicePlayer()->GetLength(), kSecondSeconds, 0.01);
    }
}

TEST_F(VoiceTest, AnEmptyOrMissingNameLeavesTheVoiceSpeaking) {
    WriteFolder("Voice.KAR", Voices());
    // A voice beside the folder that stands in for the archive: a name from data must not reach it.
    folder_.WriteBytes("outside.ogg", Tone(500, kFirstSeconds));
    OpenGame({});
    avg::PlayVoice(u"v001");
    qel::AudioPlayer* first = avg::GetVoicePlayer();
    qel::test::LogRecorder log;
    for (const char16_t* name : {u"", u"v404", u"..\\outside", u"Script\\v001"}) {
        EXPECT_EQ(avg::PlayVoice(name), 0.0);
        EXPECT_EQ(avg::GetVoicePlayer(), first);
        EXPECT_TRUE(IsPlaying(first));
    }
    // Missing voices are silent; only the folder's refusal of the way out is logged.
    EXPECT_EQ(log.Texts(qel::test::LogRecorder::Kind::Error),
              (std::vector<std::u16string>{u"拒绝访问映射目录之外的路径<..\\outside.ogg>"}));

    avg::StopVoice();
    EXPECT_EQ(avg::GetVoicePlayer(), first);  // stopped, kept
    EXPECT_FALSE(IsPlaying(first));
    avg::ReleaseVoice();
    EXPECT_EQ(avg::GetVoicePlayer(), nullptr);
}

TEST_F(VoiceTest, ADamagedVoiceIsLoggedAndSilentAndTheNextOnePlays) {
    // The setup header's code trees do not fill: the decoder refuses the file when it opens.
    WriteArchive("Voice.KAR", Voices().Add(u"v003.ogg", qel::test::BreakVorbisCodebooks(Tone(500, 1.0))));
    OpenGame({});
    qel::test::LogRecorder log;
    EXPECT_EQ(avg::PlayVoice(u"v003"), 0.0);
    EXPECT_FALSE(IsPlaying(avg::GetVoicePlayer()));
    // The decoder's own line when it loads, then the refusal.
    const std::vector<std::u16string> lines = log.Texts(qel::test::LogRecorder::Kind::Info);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), u"无法播放声音<v003.ogg>");
    EXPECT_NEAR(avg::PlayVoice(u"v001"), kFirstSeconds, 0.01);
    EXPECT_TRUE(IsPlaying(avg::GetVoicePlayer()));
}

TEST_F(VoiceTest, TheVoiceVolumeFollowsTheSetting) {
    WriteArchive("Voice.KAR", Voices());
    OpenGame({});
    avg::ConfigGlobals.audio.voice = 700;
    avg::PlayVoice(u"v001");
    EXPECT_FLOAT_EQ(avg::GetVoicePlayer()->GetGain(), 0.7f);
    avg::SetVoiceVolume(2000);
    EXPECT_FLOAT_EQ(avg::GetVoicePlayer()->GetGain(), 1.0f);
    avg::ConfigGlobals.audio.voice = 100;
    avg::ApplyVoiceVolume();
    EXPECT_FLOAT_EQ(avg::GetVoicePlayer()->GetGain(), 0.1f);
}

TEST_F(VoiceTest, WithoutTheVoiceArchiveNoVoiceSpeaks) {
    OpenGame({}, ArchiveFiles().Add(u"v001.ogg", Tone(500, kFirstSeconds)));
    ASSERT_EQ(avg::VoiceArchive, nullptr);
    EXPECT_EQ(avg::PlayVoice(u"v001"), 0.0);
    EXPECT_EQ(avg::GetVoicePlayer(), nullptr);
    avg::StopVoice();
    avg::SetVoiceVolume(500);
    avg::ApplyVoiceVolume();
    EXPECT_EQ(avg::GetVoicePlayer(), nullptr);
}

}  // namespace

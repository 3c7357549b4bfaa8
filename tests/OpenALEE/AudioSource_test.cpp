// Sources and whole-sound buffers over the system's OpenAL (null driver) and the program's own
// decoder plug-ins, with sounds made in code.
#include "Source/OpenALEE/AudioSource.h"

#include <gtest/gtest.h>

#include <memory>

#include "Source/OpenALEE/AudioBuffer.h"
#include "Source/OpenALEE/AudioPlayer.h"
#include "Source/OpenALEE/AudioPlugIn.h"
#include "Source/OpenALEE/OpenAL.h"
#include "engine/core/KAR.h"
#include "engine/core/MemStream.h"
#include "engine/core/PlugIn.h"
#include "engine/core/SystemPaths.h"
#include "engine/platform/HostPath.h"
#include "engine/platform/Utf8.h"
#include "support/HeldMixer.h"
#include "support/LogRecorder.h"
#include "support/SoundFixtures.h"
#include "support/TempFolder.h"

using namespace qel;
using test::SoundBytes;

namespace {

// Copies the bytes into a std::string, the form TempFolder::WriteFile takes.
std::string Text(const SoundBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A second of 22050 Hz 16-bit mono.
SoundBytes OneSecondWave() {
    // 22050 samples at 22050 Hz, one channel of 16 bits, make 44100 bytes of PCM, which the length
    // and size checks below rely on.
    return test::MakeWave(1, 16, 22050, test::SamplesToBytes(test::MakeTone(22050, 1, 22050)));
}

class AudioSources : public ::testing::Test {
protected:
    void SetUp() override {
        // The plug-ins folder must be set before InitOpenAL so that the decoders can be found. The
        // log is cleared afterwards so that tests see only their own lines.
        SetSystemString(PlugInsFolder, platform::ToEnginePath(KESTRIN_PLUGIN_DIR).c_str());
        ASSERT_TRUE(InitOpenAL(nullptr, nullptr));
        log.Clear();
    }
    void TearDown() override {
        // Tears down in the reverse order of setup: OpenAL first, then the plug-ins, then the path
        // strings.
        CloseOpenAL();
        UnloadAllPlugIns();
        FreeSystemStrings();
    }
    // OpenAL errors are reported as info lines that begin with the OpenAL error prefix, so this
    // scans the infos and not the errors.
    bool LoggedALError() const {
        for (const std::u16string& line : log.Infos())
            if (line.rfind(u"OpenAL错误", 0) == 0) return true;
        return false;
    }

    kestrin_test::TempFolder temp;
    test::LogRecorder log;
};

TEST_F(AudioSources, LinkingAnEmptyBufferLeavesTheSource) {
    AudioSource source;
    ASSERT_TRUE(source.HasSource());
    AudioBuffer sound;
    SoundBytes wave = OneSecondWave();
    ASSERT_TRUE(sound.LoadFromMemory(wave.data(), static_cast<int32_t>(wave.size()), AudioFileWave));
    ASSERT_TRUE(source.Link(&sound));
    // The source index is saved to show that the failed links below neither replace nor regenerate
    // the source.
    ALuint index = source.Index;
    AudioBuffer empty;
    // Both an empty buffer and null are refused, and the earlier link stays in place.
    EXPECT_FALSE(source.Link(&empty));
    EXPECT_FALSE(source.Link(nullptr));
    EXPECT_EQ(static_cast<ALuint>(source.Index), index);
    // Still linked to the first sound: it plays it.
    EXPECT_TRUE(source.Play(false));
    EXPECT_EQ(source.State, AL_PLAYING);
    source.Stop();
}

TEST_F(AudioSources, PlayRestartsAndPauseToggles) {
    AudioBuffer sound;
    SoundBytes wave = OneSecondWave();
    ASSERT_TRUE(sound.LoadFromMemory(wave.data(), static_cast<int32_t>(wave.size()), AudioFileWave));
    EXPECT_DOUBLE_EQ(sound.GetLength(), 1.0);
    // GetSize counts PCM bytes: 22050 frames of 2 bytes each is 44100.
    EXPECT_EQ(sound.GetSize(), 44100);
    AudioSource source;
    ASSERT_TRUE(source.Link(&sound));
    // Looping, so that it is still playing whenever the wait sees its time past 0.3 s.
    ASSERT_TRUE(source.Play(true));
    ASSERT_TRUE(test::WaitUntil([&] { return source.Time >= 0.3; }));
    // Held part way through the buffer, its time is where the mixer stands, in seconds.
    test::HeldMixer held;
    ASSERT_TRUE(held.Holds());
    ALint offset = 0;
    // Time is derived from the byte offset divided by the bytes per second: 22050 Hz times 2 bytes
    // is 44100.
    AL.alGetSourcei(source.Index, AL_BYTE_OFFSET, &offset);
    EXPECT_GT(offset, 0);
    EXPECT_NEAR(source.Time, offset / 44100.0, 1e-6);
    // Play on a source that is already playing restarts it from the start, so its time reads zero
    // right after.
    ASSERT_TRUE(source.Play(false));
    EXPECT_EQ(source.Time, 0.0);
    EXPECT_EQ(source.State, AL_PLAYING);
    // Pause toggles: the first call pauses, and a second call resumes instead of staying paused.
    source.Pause();
    EXPECT_EQ(source.State, AL_PAUSED);
    source.Pause();
    EXPECT_EQ(source.State, AL_PLAYING);
    source.Loop = true;
    EXPECT_TRUE(source.Loop);
    source.Gain = 0.25f;
    EXPECT_FLOAT_EQ(source.Gain, 0.25f);
    source.Stop();
    EXPECT_EQ(source.State, AL_STOPPED);
    EXPECT_FALSE(LoggedALError());
}

TEST_F(AudioSources, FilesLoadByTheirExtensionFromFoldersAndArchives) {
    SoundBytes ogg = test::EncodeVorbis(test::MakeTone(11025, 2, 22050), 2, 22050);
    // The extensions mix upper and lower case, so loading by name must ignore case.
    temp.WriteFile("Sound/SE01.WAV", Text(OneSecondWave()));
    temp.WriteFile("Sound/bgm.Ogg", Text(ogg));
    temp.WriteFile("Sound/voice.mp3", Text(ogg));
    struct Case {
        const char* name;
        int32_t type;
        double length;
    } cases[] = {
        {"SE01.WAV", AudioFileByName, 1.0},
        {"bgm.Ogg", AudioFileByName, 0.5},
        {"voice.mp3", AudioFileVorbisOGG, 0.5},
        {"voice.mp3", AudioFileByName, 0.0},
        {"SE01.WAV", AudioFileVorbisOGG, 0.0},
        {"missing.wav", AudioFileByName, 0.0},
    };
    // OpenKAR is given the same folder, so every relative name can also be read as an archive
    // entry, and both load paths must resolve the type alike.
    std::unique_ptr<KAR> archive = OpenKAR(temp.EnginePath().c_str());
    ASSERT_NE(archive, nullptr);
    // The Ogg tone is 11025 frames at 22050 Hz, which is 0.5 s. A length of 0 marks a load that
    // must fail: the mp3 loaded by name has no known extension, the wave forced to Ogg is refused
    // by the decoder, and missing.wav does not exist.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Names use the engine's backslash separator, both when joined to the folder path and when
        // looked up in the archive.
        std::u16string name = platform::DecodeUtf8(std::string("Sound\\") + c.name);
        AudioBuffer from_file((temp.EnginePath() + u"\\" + name).c_str(), c.type);
        EXPECT_DOUBLE_EQ(from_file.GetLength(), c.length);
        EXPECT_EQ(from_file.IsValid(), c.length > 0);
        AudioBuffer from_archive;
        EXPECT_EQ(from_archive.LoadFromKAR(archive.get(), name.c_str(), c.type), c.length > 0);
        EXPECT_DOUBLE_EQ(from_archive.GetLength(), c.length);
    }
    // The mp3 loaded by name resolves to no known type, and that is logged with type 0.
    EXPECT_TRUE(log.Has(u"未知的音频文件类型！AudioFileType:0"));
}

TEST_F(AudioSources, DamagedSoundsFailTheLoadAndKeepNoBuffer) {
    SoundBytes ogg = test::EncodeVorbis(test::MakeTone(2000, 1, 22050), 1, 22050);
    SoundBytes cut_ogg(ogg.begin(), ogg.begin() + 40);
    struct Case {
        const char* what;
        SoundBytes file;
        int32_t type;
    } cases[] = {
        {"a wave without data", test::WaveBuilder().Format(1, 16, 22050).Bytes(), AudioFileWave},
        {"an Ogg cut inside its headers", cut_ogg, AudioFileVorbisOGG},
        {"a wave read as Ogg", OneSecondWave(), AudioFileVorbisOGG},
        {"an unknown type", OneSecondWave(), 3},
    };
    // One buffer is reused for every case, so each failed load must also leave it without a buffer
    // and with zero length.
    AudioBuffer sound;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(sound.LoadFromMemory(c.file.data(), static_cast<int32_t>(c.file.size()), c.type));
        EXPECT_FALSE(sound.IsValid());
        EXPECT_EQ(sound.GetLength(), 0.0);
        MemStream stream;
        stream.Write(c.file.data(), static_cast<int32_t>(c.file.size()));
        // Rewinds so that the stream load reads from the first byte.
        stream.SetPosition(0);
        EXPECT_FALSE(sound.LoadFromStream(&stream, c.type));
    }
    EXPECT_TRUE(log.Has(u"未知的音频文件类型！AudioFileType:3"));
    EXPECT_FALSE(LoggedALError());
    // decoded starts at -1, so the check proves that the call writes 0 rather than leaving the
    // value untouched.
    int32_t decoded = -1;
    EXPECT_EQ(FillAudioBuffer(0, AudioFileWave, cut_ogg.data(), static_cast<int32_t>(cut_ogg.size()), &decoded,
                              kWholeSoundBudget),
              0.0);
    EXPECT_EQ(decoded, 0);
}

// The sounds held whole share one budget: sounds load until the next would pass it, which fails
// as a damaged file does, and a cleared buffer gives its share back. A sound that decodes to more
// than is left is refused too, however small its file.
TEST_F(AudioSources, SoundsHeldWholeShareOneBudget) {
    constexpr int64_t kMiB = int64_t{1} << 20;
    // The cases below assume a 16 MiB budget, and this assertion fails first if the budget
    // changes.
    ASSERT_EQ(kWholeSoundBudget, 16 * kMiB);
    // Seconds of 44.1 kHz stereo, each a whole number of MiB: 4 MiB is under 24 seconds.
    auto wave = [](int64_t bytes) { return test::MakeWave(2, 16, 44100, SoundBytes(std::size_t(bytes), 0x11)); };
    const SoundBytes fifty_seconds = test::MakeTinyPacketSilence(int64_t{50} * 22050, 22050);  // 2.1 MiB decoded
    // 4096 bytes of PCM: one such wave fills the last 4 KiB exactly, and the next one overflows
    // the budget.
    const SoundBytes tiny = wave(4096);
    struct Case {
        const char* what;
        SoundBytes file;
        int32_t type;
        bool loads;
    } cases[] = {
        {"4 MiB", wave(4 * kMiB), AudioFileWave, true},
        {"4 MiB more", wave(4 * kMiB), AudioFileWave, true},
        {"4 MiB, 12 in all", wave(4 * kMiB), AudioFileWave, true},
        {"3 MiB, 15 in all", wave(3 * kMiB), AudioFileWave, true},
        {"2 MiB past the budget", wave(2 * kMiB), AudioFileWave, false},
        {"a small file of 2 MiB past the budget", fifty_seconds, AudioFileVorbisOGG, false},
        {"1 MiB to the budget", wave(kMiB - 4096), AudioFileWave, true},
        {"4 KiB, the budget full", tiny, AudioFileWave, true},
        {"4 KiB past the budget", tiny, AudioFileWave, false},
    };
    std::vector<std::unique_ptr<AudioBuffer>> held;
    int64_t bytes = 0;
    // The running total goes 4, 8, 12 and 15 MiB. Adding 2 MiB would make 17, so it is refused,
    // and so is the Ogg that decodes to about 2.1 MiB. 1 MiB less 4 KiB brings the total to 16 MiB
    // less 4 KiB, one 4 KiB wave fills it, and the next passes it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sound = std::make_unique<AudioBuffer>();
        EXPECT_EQ(sound->LoadFromMemory(c.file.data(), static_cast<int32_t>(c.file.size()), c.type), c.loads);
        EXPECT_EQ(sound->IsValid(), c.loads);
        // A refused load adds a GetSize of 0, so the sum matches the global count only if failed
        // loads take no share.
        bytes += sound->GetSize();
        EXPECT_EQ(GetWholeSoundBytes(), bytes);
        // The buffers are kept alive so that their shares stay counted until held is cleared.
        held.push_back(std::move(sound));
    }
    EXPECT_EQ(bytes, kWholeSoundBudget);
    // A cleared sound gives its 4 MiB back: the refused 2 MiB loads now, and so does a second
    // time into a buffer that holds one already (its own share is given back first).
    held[0]->Clear();
    // 16 MiB less the first buffer's 4 MiB.
    EXPECT_EQ(GetWholeSoundBytes(), 12 * kMiB);
    const SoundBytes two = wave(2 * kMiB);
    AudioBuffer again;
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(again.LoadFromMemory(two.data(), static_cast<int32_t>(two.size()), AudioFileWave));
        EXPECT_EQ(GetWholeSoundBytes(), 14 * kMiB);
    }
    // Destroying the held buffers gives their shares back as Clear does, so the count returns to
    // zero.
    held.clear();
    again.Clear();
    EXPECT_EQ(GetWholeSoundBytes(), 0);
    EXPECT_FALSE(LoggedALError());
}

TEST_F(AudioSources, StreamedOggPlaysToItsEnd) {
    // 8820 frames at 44100 Hz is 0.2 s, which the Length check expects.
    SoundBytes ogg = test::EncodeVorbis(test::MakeTone(8820, 2, 44100), 2, 44100);
    temp.WriteFile("short.ogg", Text(ogg));
    AudioPlayer player(nullptr, nullptr);
    ASSERT_TRUE(player.LoadFromFile((temp.EnginePath() + u"\\short.ogg").c_str()));
    EXPECT_NEAR(player.Length, 0.2, 1e-6);
    // 17640 bytes is a tenth of a second of 44100 Hz 16-bit stereo, which runs at 176400 bytes per
    // second.
    EXPECT_EQ(player.GetChunkSize(), 17640u);
    player.Play(false);
    // Play(false) does not loop, so the player must reach the stopped state by itself.
    EXPECT_TRUE(test::WaitUntil([&] { return player.GetPlayerState() == AudioPlayerStopped; }));
    EXPECT_FALSE(LoggedALError());
}

// Files the Ogg Vorbis decoder refuses, loaded the engine's two ways, as a sound held whole and
// by a streaming player: each load fails with the decoder's reason logged, once, in its line.
TEST_F(AudioSources, RefusedOggFilesSayWhyThroughBothLoads) {
    // Two encodings, at 22050 and 44100 Hz; joined below, they form a chain whose sections' rates
    // differ.
    const SoundBytes tone = test::EncodeVorbis(test::MakeTone(4000, 1, 22050), 1, 22050, 1);
    const SoundBytes high = test::EncodeVorbis(test::MakeTone(4000, 1, 44100), 1, 44100, 2);
    struct Case {
        const char* what;
        SoundBytes file;
        const char16_t* why;
    } cases[] = {
        {"a wave read as Ogg", OneSecondWave(), u"不是Ogg Vorbis文件"},
        {"a chain of two rates", test::Joined({tone, high}), u"各段的采样率或声道数不同"},
        {"damaged codebooks", test::BreakVorbisCodebooks(tone), u"Vorbis设置头损坏或码本过大"},
        {"an audio packet that never ends", test::MakeUnendedAudioPacket(test::ReadPackets(tone), (1 << 20) + 255 * 255),
         u"一个音频数据包超过1MB"},
        {"a file that plays", tone, nullptr},
    };
    // The decoder loads before the log is read: its loading says nothing of a file.
    ASSERT_NE(GetAudioPlugIn(u"VorbisOGG"), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::u16string> expected;
        // A null reason marks the file that plays, and no line is expected for it.
        if (c.why != nullptr) expected.push_back(u"音频解码器<VorbisOGG>拒绝了文件：" + std::u16string(c.why));
        AudioBuffer sound;
        // The log is cleared just before each load, so exactly this load's lines are compared; a
        // single expected line shows the reason is logged once.
        log.Clear();
        EXPECT_EQ(sound.LoadFromMemory(c.file.data(), static_cast<int32_t>(c.file.size()), AudioFileVorbisOGG),
                  c.why == nullptr);
        EXPECT_EQ(log.Infos(), expected);
        AudioPlayer player(nullptr, nullptr);
        MemStream stream;
        stream.Write(c.file.data(), static_cast<int32_t>(c.file.size()));
        stream.SetPosition(0);
        log.Clear();
        // The streaming player must refuse the same files and log the same single line.
        EXPECT_EQ(player.LoadFromStream(&stream, AudioFileVorbisOGG), c.why == nullptr);
        EXPECT_EQ(log.Infos(), expected);
    }
}

TEST(AudioWithoutOpenAL, EverythingIsANoOp) {
    // Closes OpenAL first, so this test runs unloaded whatever earlier tests left behind.
    CloseOpenAL();
    test::LogRecorder log;
    AudioSource source;
    // With no OpenAL no source exists, so the setters below are ignored and the getters read back
    // zero.
    EXPECT_FALSE(source.HasSource());
    EXPECT_FALSE(source.Play(true));
    source.Pause();
    source.Stop();
    source.Rewind();
    source.Gain = 0.5f;
    EXPECT_EQ(source.Gain, 0.0f);
    EXPECT_EQ(source.State, 0);
    EXPECT_EQ(source.Time, 0.0);
    AudioBuffer sound;
    SoundBytes wave = OneSecondWave();
    // Loading fails as well, so linking the buffer that never loaded is refused too.
    EXPECT_FALSE(sound.LoadFromMemory(wave.data(), static_cast<int32_t>(wave.size()), AudioFileWave));
    EXPECT_FALSE(source.Link(&sound));
    AudioPlayer player(nullptr, nullptr);
    MemStream stream;
    stream.Write(wave.data(), static_cast<int32_t>(wave.size()));
    stream.SetPosition(0);
    EXPECT_FALSE(player.LoadFromStream(&stream, AudioFileVorbisOGG));
    player.Play(true);
    player.AutoGain(0.0f, 1.0);
    // Suspend returns -1 here, with nothing loaded and no OpenAL.
    EXPECT_EQ(player.Suspend(), -1);
    player.Stop();
    EXPECT_EQ(player.GetPlayTime(), 0.0);
    EXPECT_EQ(player.Length, 0.0);
    // The whole sequence logs the not-initialised error exactly twice; every other call here
    // leaves the error log untouched.
    EXPECT_EQ(log.Errors(), (std::vector<std::u16string>{u"OpenAL/EE 还未初始化!", u"OpenAL/EE 还未初始化!"}));
}

}  // namespace

// The streaming player over the system's OpenAL (null driver, mixing in real time) and the tone
// decoder of the test plug-ins in place of the Ogg Vorbis decoder. Nothing here counts on the
// machine's speed: states read right after a call are read with the mixer held, waits last until
// their condition holds, and fades follow a clock that moves only when told.
#include "Source/OpenALEE/AudioPlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "Source/OpenALEE/OpenAL.h"
#include "engine/core/MemStream.h"
#include "engine/core/PlugIn.h"
#include "engine/core/SystemPaths.h"
#include "engine/platform/DynamicLibrary.h"
#include "engine/platform/HostPath.h"
#include "support/HeldMixer.h"
#include "support/LogRecorder.h"
#include "support/SoundFixtures.h"
#include "support/SteppedClock.h"

using namespace qel;

struct ToneStats {
    std::atomic<int> opens;
    std::atomic<int> restarts;
    std::atomic<long long> bytes_read;
    std::atomic<int> reads_at_end;
};

namespace {

constexpr uint32_t kTrueLength = 0xFFFFFFFFu;

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

using test::HeldMixer;
using test::WaitUntil;

class AudioPlayers : public ::testing::Test {
protected:
    void SetUp() override {
        std::u16string folder = platform::ToEnginePath(KESTRIN_AUDIO_FIXTURE_DIR);
        SetSystemString(PlugInsFolder, folder.c_str());
        ASSERT_TRUE(InitOpenAL(nullptr, nullptr));
        ASSERT_TRUE(stats_library.Load(folder + u"\\Audio.VorbisOGG.DLL"));
        stats = reinterpret_cast<ToneStats* (*)()>(stats_library.FindSymbol("GetToneStats"))();
        log.Clear();
    }
    void TearDown() override {
        CloseOpenAL();
        UnloadAllPlugIns();
        FreeSystemStrings();
    }

    // A player of a tone: format, rate, frames, the restart that fails (1 = the first), and the
    // length the decoder claims.
    void Load(AudioPlayer& player, int32_t format, uint32_t frequency, uint32_t frames, uint32_t failing_restart = 0,
              uint32_t claimed_ms = kTrueLength) {
        test::SoundBytes file = {'T', 'O', 'N', 'E'};
        for (uint32_t value : {static_cast<uint32_t>(format), frequency, frames, failing_restart, claimed_ms})
            test::PutU32(file, value);
        MemStream stream;
        stream.Write(file.data(), static_cast<int32_t>(file.size()));
        stream.SetPosition(0);
        ASSERT_TRUE(player.LoadFromStream(&stream, AudioFileVorbisOGG));
    }
    bool LoggedALError() const {
        for (const std::u16string& line : log.Infos())
            if (line.rfind(u"OpenAL错误", 0) == 0) return true;
        return false;
    }
    static bool Ended(AudioPlayer& player) { return player.GetPlayerState() == AudioPlayerStopped; }
    // Play of a mono 16-bit second of 22050 Hz sounds, with a worker refilling, to its end: the
    // whole second decoded again (after the three buffers queued at the start, each of the others
    // is decoded only once the source has played one), then the end read once more.
    void ExpectAWholePassAfterPlay(AudioPlayer& player) {
        const long long read = stats->bytes_read;
        const int ends = stats->reads_at_end;
        {
            HeldMixer held;
            ASSERT_TRUE(held.Holds());
            player.Play(false);
            EXPECT_EQ(player.GetPlayerState(), AudioPlayerPlaying);
            EXPECT_EQ(player.State, AL_PLAYING);
        }
        ASSERT_TRUE(WaitUntil([&] { return stats->reads_at_end > ends; }));
        EXPECT_EQ(stats->bytes_read - read, 22050 * 2);
        EXPECT_TRUE(WaitUntil([&] { return Ended(player); }));
    }

    platform::DynamicLibrary stats_library;
    ToneStats* stats = nullptr;
    test::LogRecorder log;
};

TEST_F(AudioPlayers, ShortSoundPlaysOnceAndEndsStopped) {
    AudioPlayer player(nullptr, nullptr);
    Load(player, AL_FORMAT_MONO16, 22050, 4410);
    EXPECT_DOUBLE_EQ(player.Length, 0.2);
    EXPECT_DOUBLE_EQ(player.GetWakeInterval(), 0.02);
    EXPECT_EQ(player.GetChunkSize(), 4410u);
    {
        HeldMixer held;
        ASSERT_TRUE(held.Holds());
        player.Play(false);
        EXPECT_EQ(player.GetPlayTime(), 0.0);
        EXPECT_EQ(player.State, AL_PLAYING);
    }
    ASSERT_TRUE(WaitUntil([&] { return Ended(player); }));
    EXPECT_TRUE(WaitUntil([&] { return player.State == AL_STOPPED; }));
    EXPECT_EQ(stats->bytes_read.load(), 8820);
    EXPECT_FALSE(LoggedALError());
}

TEST_F(AudioPlayers, OddChunkOfElevenKilohertzMonoPlaysToTheLastSample) {
    // A tenth of a second is 2205 bytes, half a frame too many: the chunk is rounded to frames.
    AudioPlayer player(nullptr, nullptr);
    Load(player, AL_FORMAT_MONO16, 11025, 3308);
    EXPECT_EQ(player.GetChunkSize(), 2206u);
    player.Play(false);
    ASSERT_TRUE(WaitUntil([&] { return Ended(player); }));
    EXPECT_EQ(stats->bytes_read.load(), 3308 * 2);
    EXPECT_FALSE(LoggedALError());
}

TEST_F(AudioPlayers, LoopingSoundRestartsWhileItsSourcePlays) {
    AudioPlayer player(nullptr, nullptr);
    Load(player, AL_FORMAT_STEREO16, 22050, 8820);  // 0.4 s
    player.Play(true);
    EXPECT_TRUE(player.Loop);
    int restarts = stats->restarts;
    ASSERT_TRUE(WaitUntil([&] { return stats->restarts >= restarts + 3; }));
    EXPECT_EQ(player.GetPlayerState(), AudioPlayerPlaying);
    // A worker held up past the queued buffers lets the source run dry until its next step.
    EXPECT_TRUE(WaitUntil([&] { return player.State == AL_PLAYING; }));
    {
        // The play time counts the pass in progress alone, what was played of it and where the
        // mixer stands in what is queued: no more than the one pass, after three.
        HeldMixer held;
        ASSERT_TRUE(held.Holds());
        EXPECT_LE(player.GetPlayTime(), player.Length + 1e-9);
    }
    // Without the loop flag the pass in progress is the last one.
    player.Loop = false;
    ASSERT_TRUE(WaitUntil([&] { return Ended(player); }));
    EXPECT_FALSE(LoggedALError());
}

TEST_F(AudioPlayers, PauseToggleStopAndResume) {
    AudioPlayer player(nullptr, nullptr);
    Load(player, AL_FORMAT_MONO16, 22050, 44100);
    // The states are read with the mixer held, so that no queued buffer runs dry meanwhile.
    HeldMixer held;
    ASSERT_TRUE(held.Holds());
    player.Play(false);
    EXPECT_EQ(player.Suspend(), AudioPlayerPlaying);
    EXPECT_EQ(player.State, AL_PAUSED);
    EXPECT_EQ(player.GetPlayerState(), AudioPlayerPaused);
    long long read = stats->bytes_read;
    Pause(300);
    EXPECT_EQ(stats->bytes_read.load(), read);  // the worker sleeps while paused
    EXPECT_EQ(player.Suspend(), AudioPlayerPaused);
    EXPECT_EQ(player.State, AL_PLAYING);
    player.Suspend();
    // Stop on a paused player wakes the worker and returns once it has ended.
    player.Stop();
    EXPECT_EQ(player.GetPlayerState(), AudioPlayerStopped);
    EXPECT_FALSE(player.IsRunning);
    EXPECT_NE(player.State, AL_PLAYING);
    // Resume on a stopped player does nothing.
    player.Resume();
    EXPECT_EQ(player.GetPlayerState(), AudioPlayerStopped);
    EXPECT_NE(player.State, AL_PLAYING);
    // Paused, then resumed from the start of the queued buffers.
    player.Play(false);
    player.Suspend();
    player.Resume();
    EXPECT_EQ(player.GetPlayerState(), AudioPlayerPlaying);
    // The rewound source is started again by the worker's next step.
    EXPECT_TRUE(WaitUntil([&] { return player.State == AL_PLAYING; }));
}

// A worker kept out of its step until the source has played all it had queued finds it stopped:
// the gap is counted and the sound goes on. A Resume's rewind is no gap, and Play counts afresh.
// Each count is read with the mixer held, so that no other gap can come meanwhile.
TEST_F(AudioPlayers, ARefillThatCameTooLateIsCountedAndTheSoundGoesOn) {
    AudioPlayer player(nullptr, nullptr);
    Load(player, AL_FORMAT_MONO16, 22050, 22050 * 60);
    {
        HeldMixer held;
        ASSERT_TRUE(held.Holds());
        player.Play(false);
        player.Suspend();
        player.Resume();
        EXPECT_TRUE(WaitUntil([&] { return player.State == AL_PLAYING; }));
        EXPECT_EQ(player.GetDryRuns(), 0u);
    }
    player.Lock();
    const bool ran_dry = WaitUntil([&] { return player.State == AL_STOPPED; });
    HeldMixer held;
    player.Unlock();
    ASSERT_TRUE(ran_dry);
    ASSERT_TRUE(held.Holds());
    EXPECT_TRUE(WaitUntil([&] { return player.State == AL_PLAYING; }));
    EXPECT_EQ(player.GetDryRuns(), 1u);
    EXPECT_EQ(player.GetPlayerState(), AudioPlayerPlaying);
    player.Play(false);
    EXPECT_EQ(player.GetDryRuns(), 0u);
    player.Stop();
}

TEST_F(AudioPlayers, FadeEndsAtItsTarget) {
    AudioPlayer player(nullptr, nullptr);
    Load(player, AL_FORMAT_MONO16, 22050, 44100);
    // The worker steps the fade each time the mixer has played a buffer, at the clock's time.
    test::SteppedClock clock;  // moves only when told
    player.Gain = 1.0f;
    player.Play(true);
    player.AutoGain(0.2f, 0.5);
    clock.AdvanceMilliseconds(250);
    ASSERT_TRUE(WaitUntil([&] { return player.Gain < 1.0f; }));
    EXPECT_NEAR(player.Gain, 0.6f, 1e-4);
    clock.AdvanceMilliseconds(250);
    ASSERT_TRUE(WaitUntil([&] { return player.Gain < 0.5f; }));
    EXPECT_FLOAT_EQ(player.Gain, 0.2f);
    // Gains set from here while a fade runs do not stop it: it still ends at its target.
    player.AutoGain(1.0f, 0.3);
    for (int i = 0; i < 100; ++i) {
        player.Gain = 0.5f;
        Pause(1);
    }
    clock.AdvanceMilliseconds(400);
    EXPECT_TRUE(WaitUntil([&] { return player.Gain == 1.0f; }));
}

TEST_F(AudioPlayers, AnotherThreadsALErrorsNeverEndAStream) {
    AudioPlayer player(nullptr, nullptr);
    Load(player, AL_FORMAT_MONO16, 22050, 22050 * 600);  // 10 minutes, stopped long before
    const long long refilled = stats->bytes_read + (3 + 8) * 4410;
    player.Play(false);
    // The main thread's own failing calls (a negative gain is refused by OpenAL) while the worker
    // refills eight times: the worker's checks must not take them for errors of its stream.
    AudioSource other(true);
    ASSERT_TRUE(other.HasSource());
    EXPECT_TRUE(WaitUntil([&] {
        for (int i = 0; i < 5; ++i) {
            other.Gain = -1.0f;
            Pause(1);
        }
        return stats->bytes_read >= refilled;
    }));
    EXPECT_EQ(player.GetPlayerState(), AudioPlayerPlaying);
    EXPECT_FALSE(LoggedALError());
    // Nor does a source made now fail for an error the worker left.
    AudioSource made(true);
    EXPECT_TRUE(made.HasSource());
    player.Stop();
}

TEST_F(AudioPlayers, PlayAtTheEndOfTheDataKeepsSounding) {
    AudioPlayer player(nullptr, nullptr);
    Load(player, AL_FORMAT_MONO16, 22050, 22050);  // 1 s
    player.Play(false);
    // The worker ends when the decoder reports the end; what is queued still plays.
    ASSERT_TRUE(WaitUntil([&] { return stats->reads_at_end > 0; }));
    ExpectAWholePassAfterPlay(player);
}

TEST_F(AudioPlayers, PlayAfterAFailedRestartKeepsSounding) {
    AudioPlayer player(nullptr, nullptr);
    Load(player, AL_FORMAT_MONO16, 22050, 22050, 2);
    player.Play(false);
    player.Play(false);  // the second restart decodes nothing
    ASSERT_TRUE(WaitUntil([&] { return Ended(player); }));
    ExpectAWholePassAfterPlay(player);
}

// What the player hands OpenAL, buffer by buffer, recorded through the table.
std::mutex buffered_lock;
std::vector<std::vector<uint8_t>> buffered;
decltype(AL.alBufferData) forwarded_buffer_data = nullptr;

void RecordingBufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei frequency) {
    {
        std::lock_guard<std::mutex> lock(buffered_lock);
        const auto* bytes = static_cast<const uint8_t*>(data);
        buffered.emplace_back(bytes, bytes + size);
    }
    forwarded_buffer_data(buffer, format, data, size, frequency);
}

// A looping sound fills every buffer whole, reading on from its beginning into the rest of the
// buffer that holds the end of a pass: shorter than a buffer (several passes in one), longer but
// no whole number of buffers, and exactly two. What is queued is the sound over and over, no
// sample left out or doubled at a wrap.
TEST_F(AudioPlayers, LoopFillsEveryBufferAcrossItsWraps) {
    for (uint32_t frames : {700u, 3000u, 4410u}) {
        SCOPED_TRACE(frames);
        AudioPlayer player(nullptr, nullptr);
        Load(player, AL_FORMAT_MONO16, 22050, frames);
        const uint32_t chunk = player.GetChunkSize();
        buffered.clear();
        forwarded_buffer_data = AL.alBufferData;
        AL.alBufferData = RecordingBufferData;
        player.Play(true);
        const size_t wanted = 3 * frames * 2 / chunk + 4;
        EXPECT_TRUE(WaitUntil([&] {
            std::lock_guard<std::mutex> lock(buffered_lock);
            return buffered.size() >= wanted;
        }));
        player.Stop();
        AL.alBufferData = forwarded_buffer_data;
        const uint32_t pass = frames * 2;
        uint64_t at = 0;
        for (size_t i = 0; i < buffered.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(buffered[i].size(), chunk);
            for (uint8_t byte : buffered[i]) {
                ASSERT_EQ(byte, uint8_t(at % pass + 1)) << "at byte " << at;
                ++at;
            }
        }
        EXPECT_FALSE(LoggedALError());
    }
}

// The worker asks for the processed buffers once each time it wakes: counted through the table.
std::atomic<long> processed_queries{0};
decltype(AL.alGetSourcei) forwarded_get_sourcei = nullptr;

void CountingGetSourcei(ALuint source, ALenum what, ALint* value) {
    if (what == AL_BUFFERS_PROCESSED) ++processed_queries;
    forwarded_get_sourcei(source, what, value);
}

TEST_F(AudioPlayers, SoundOfNoLengthDoesNotSpin) {
    AudioPlayer player(nullptr, nullptr);
    Load(player, AL_FORMAT_MONO16, 22050, 22050, 0, 0);
    EXPECT_DOUBLE_EQ(player.GetWakeInterval(), 0.01);
    // Swapped while no worker runs, and back once it is joined.
    forwarded_get_sourcei = AL.alGetSourcei;
    AL.alGetSourcei = CountingGetSourcei;
    processed_queries = 0;
    const auto start = std::chrono::steady_clock::now();
    player.Play(true);
    Pause(500);
    const long wakes = processed_queries;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(player.GetPlayerState(), AudioPlayerPlaying);
    player.Stop();
    AL.alGetSourcei = forwarded_get_sourcei;
    // Each wake sleeps 10 ms after the one before: a slow machine wakes less, never more.
    EXPECT_GT(wakes, 0);
    EXPECT_LE(wakes, static_cast<long>(seconds / 0.01) + 1);
}

TEST_F(AudioPlayers, OnlyOggVorbisIsAccepted) {
    AudioPlayer player(nullptr, nullptr);
    MemStream stream;
    stream.Write("TONE", 4);
    stream.SetPosition(0);
    EXPECT_FALSE(player.LoadFromStream(&stream, AudioFileWave));
    EXPECT_FALSE(player.LoadFromFile(u"music.wav"));
    EXPECT_FALSE(player.LoadFromFile(u"music.mp3", 7));
    EXPECT_EQ(log.Errors(), (std::vector<std::u16string>{u"未支持的音频文件类型！AudioFileType:1",
                                                         u"未支持的音频文件类型！AudioFileType:0",
                                                         u"未支持的音频文件类型！AudioFileType:7"}));
    EXPECT_FALSE(player.IsLoaded());
    player.Play(false);
    EXPECT_EQ(player.GetPlayerState(), AudioPlayerStopped);
}

}  // namespace

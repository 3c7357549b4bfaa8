// The streaming player heard through OpenAL's wave writer, with the program's own Ogg Vorbis
// decoder and a sound made in code: a short loop marked by a tone burst at its start, whose
// bursts must come round in the captured mix exactly at the loop's length.
#include "Source/OpenALEE/AudioPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Source/OpenALEE/OpenAL.h"
#include "engine/core/MemStream.h"
#include "engine/core/PlugIn.h"
#include "engine/core/SystemPaths.h"
#include "engine/platform/HostPath.h"
#include "support/HeldMixer.h"
#include "support/TempFolder.h"
#include "tools/genlib/VorbisEncoder.h"

using namespace qel;

namespace {

constexpr int kRate = 44100;  // the writer's own rate: the mix holds the decoded samples unresampled

uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// The captured 16-bit mix as mono samples from -1 to 1; empty when the file is not one.
std::vector<float> ReadMix(const std::vector<uint8_t>& file, int& rate) {
    std::vector<float> samples;
    int channels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= file.size();) {
        const std::string id(file.begin() + long(at), file.begin() + long(at) + 4);
        const size_t size = ReadU32(file, at + 4);
        const size_t body = at + 8;
        if (id == "fmt " && body + 16 <= file.size()) {
            channels = file[body + 2] | file[body + 3] << 8;
            rate = int(ReadU32(file, body + 4));
            bits = file[body + 14] | file[body + 15] << 8;
        } else if (id == "data") {
            if (channels < 1 || bits != 16) return {};
            // The writer may not have fixed the size up: take what is there.
            const size_t end = std::min(file.size(), body + size);
            const size_t frame = size_t(channels) * 2;
            for (size_t p = body; p + frame <= end; p += frame) {
                float sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += float(int16_t(file[p + 2 * c] | file[p + 2 * c + 1] << 8)) / 32768.0f;
                samples.push_back(sum / float(channels));
            }
            return samples;
        }
        at = body + size + (size & 1);
    }
    return {};
}

// Where each burst begins in the mix: the first loud sample after a stretch of quiet longer than
// the burst and its echo.
std::vector<size_t> FindBursts(const std::vector<float>& samples, float threshold, size_t quiet_before) {
    std::vector<size_t> bursts;
    size_t quiet = quiet_before;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) < threshold) {
            ++quiet;
            continue;
        }
        if (quiet >= quiet_before) bursts.push_back(i);
        quiet = 0;
    }
    return bursts;
}

// The device's own clock: how much of the mix it has rendered, in seconds.
class DeviceClock {
public:
    bool Open() {
        if (ALC.alcGetCurrentContext == nullptr || ALC.alcGetProcAddress == nullptr) return false;
        device_ = ALC.alcGetContextsDevice(ALC.alcGetCurrentContext());
        if (device_ == nullptr || !ALC.alcIsExtensionPresent(device_, "ALC_SOFT_device_clock")) return false;
        query_ = reinterpret_cast<Query>(ALC.alcGetProcAddress(device_, "alcGetInteger64vSOFT"));
        return query_ != nullptr;
    }
    double Seconds() const {
        constexpr ALCenum kDeviceClock = 0x1600;  // in nanoseconds
        int64_t nanoseconds = 0;
        query_(device_, kDeviceClock, 1, &nanoseconds);
        return double(nanoseconds) / 1e9;
    }

private:
    using Query = void (*)(ALCdevice*, ALCenum, ALCsizei, int64_t*);
    ALCdevice* device_ = nullptr;
    Query query_ = nullptr;
};

// A loop played for a while and captured, with what the player said meanwhile.
struct LoopCapture {
    double length = 0.0;
    std::vector<float> mix;
    // The device's clock once the sound was queued, and before it stopped.
    double played = 0.0, stopping = 0.0;
    double longest_play_time = 0.0;
    int wraps_seen = 0;
    uint32_t dry_runs = 0;
};

class AudioPlayerMix : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"ALSOFT_CONF", "ALSOFT_DRIVERS"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        wave_ = temp_.Path() / "mix.wav";
        temp_.WriteFile("alsoft.conf", "[general]\ndrivers=wave\nsample-type=int16\nfrequency=" +
                                           std::to_string(kRate) + "\n[wave]\nfile=" + wave_.string() + "\n");
        setenv("ALSOFT_CONF", (temp_.Path() / "alsoft.conf").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        SetSystemString(PlugInsFolder, platform::ToEnginePath(KESTRIN_PLUGIN_DIR).c_str());
        ASSERT_TRUE(InitOpenAL(nullptr, nullptr));
        ASSERT_TRUE(clock_.Open()) << "the wave writer has no device clock";
    }
    void TearDown() override {
        CloseOpenAL();
        UnloadAllPlugIns();
        FreeSystemStrings();
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    // The mix so far, once the device is closed (the writer completes the file as it closes).
    std::vector<float> CloseAndReadMix() {
        CloseOpenAL();
        int rate = 0;
        std::vector<float> samples = ReadMix(temp_.ReadBytes("mix.wav"), rate);
        EXPECT_EQ(rate, kRate);
        return samples;
    }

    // Plays the file as a loop for that long by the device's clock, polling its play time; then
    // closes the device for the mix, and opens a fresh one for what follows.
    void PlayLoop(const std::vector<uint8_t>& file, double seconds, LoopCapture& capture) {
        capture = LoopCapture{};
        {
            MemStream stream;
            stream.Write(file.data(), static_cast<int32_t>(file.size()));
            stream.SetPosition(0);
            AudioPlayer player(nullptr, nullptr);
            ASSERT_TRUE(player.LoadFromStream(&stream, AudioFileVorbisOGG));
            capture.length = player.Length;
            player.Play(true);
            capture.played = clock_.Seconds();
            double last = 0.0;
            while (clock_.Seconds() < capture.played + seconds) {
                const double now = player.GetPlayTime();
                if (now > capture.longest_play_time) capture.longest_play_time = now;
                if (now + 1e-6 < last) ++capture.wraps_seen;
                last = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
            capture.stopping = clock_.Seconds();
            player.Stop();
            capture.dry_runs = player.GetDryRuns();
        }
        capture.mix = CloseAndReadMix();
        ASSERT_TRUE(InitOpenAL(nullptr, nullptr));
        ASSERT_TRUE(clock_.Open());
    }

    kestrin_test::TempFolder temp_;
    std::filesystem::path wave_;
    DeviceClock clock_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A mono loop of frames samples: a burst of 2 kHz in its first 5 ms, silence after.
std::vector<uint8_t> MarkedLoop(size_t frames) {
    std::vector<float> samples(frames, 0.0f);
    for (size_t i = 0; i < size_t(kRate / 200); ++i) samples[i] = 0.8f * float(std::sin(2.0 * M_PI * 2000.0 * i / kRate));
    return gen::EncodeVorbis(samples.data(), frames, 1, kRate, 0.4f);
}

// A loop whose length is no whole number of the player's tenth-of-a-second buffers, one shorter
// than a buffer and one of 10 ms, ten passes to a buffer. Each pass follows the last sample of
// the one before: the bursts come round at the loop's length to the sample, never early because
// the end of a pass was cut nor late because the queue ran short at a wrap. The play time counts
// the pass in progress. A play in which the player's worker came to refill too late (held up on a
// busy machine) has a gap that says nothing of the wraps: it is played again, a few times at most.
TEST_F(AudioPlayerMix, LoopComesRoundAtItsLength) {
    constexpr int kPlays = 4;
    for (size_t frames : {size_t(15435), size_t(3000), size_t(441)}) {
        SCOPED_TRACE(frames);
        const std::vector<uint8_t> file = MarkedLoop(frames);
        ASSERT_FALSE(file.empty());
        LoopCapture capture;
        for (int play = 1;; ++play) {
            ASSERT_NO_FATAL_FAILURE(PlayLoop(file, 2.5, capture));
            ASSERT_NEAR(capture.length, double(frames) / kRate, 1e-9);
            if (capture.dry_runs == 0) break;
            ASSERT_LT(play, kPlays) << "the source ran dry in each of " << kPlays << " plays";
            std::printf("loop of %zu frames: its source ran dry %u times in play %d; played again\n", frames,
                        capture.dry_runs, play);
        }
        EXPECT_LE(capture.longest_play_time, capture.length + 1e-9);
        if (frames >= 3000) {
            EXPECT_GE(capture.wraps_seen, 3);
        }
        const std::vector<float>& mix = capture.mix;
        ASSERT_GT(mix.size(), size_t(kRate * 2));
        const std::vector<size_t> bursts = FindBursts(mix, 0.05f, std::min(frames / 2, size_t(1000)));
        ASSERT_FALSE(bursts.empty());
        // Heard from the mixer's next update after Play on, to the stop; in between a pass whose
        // end was cut comes round early, one after a queue that ran short, late.
        EXPECT_LE(bursts.front(), size_t((capture.played + 0.1) * kRate));
        EXPECT_GE(bursts.back() + frames + 16, size_t(capture.stopping * kRate));
        size_t off = 0;
        for (size_t i = 1; i < bursts.size(); ++i) {
            const size_t interval = bursts[i] - bursts[i - 1];
            if (interval + 2 >= frames && interval <= frames + 2) continue;
            if (++off <= 5) ADD_FAILURE() << "burst " << i << " came " << interval << " samples after the one before";
        }
        EXPECT_EQ(off, 0u) << "of " << bursts.size() - 1 << " wraps";
    }
}

// Play while a loop plays starts it again at once, from its beginning: a burst follows the call
// within the mixer's update, well before the pass in progress would have come round. The device's
// clock is read on both sides of the call, so that how long the call takes (a wait for the
// player's lock, a thread held up on a busy machine) is no part of the bound; a call that took so
// long that the pass in progress could have come round meanwhile tells nothing, and is made again
// in a later pass, a few times at most.
TEST_F(AudioPlayerMix, PlayWhilePlayingRestartsAtOnce) {
    constexpr int kCalls = 4;
    constexpr double kUpdate = 0.1;  // the mixer's update and then some
    const size_t frames = size_t(kRate) / 2;  // half a second
    const std::vector<uint8_t> file = MarkedLoop(frames);
    double before = 0.0, after = 0.0;
    {
        MemStream stream;
        stream.Write(file.data(), static_cast<int32_t>(file.size()));
        stream.SetPosition(0);
        AudioPlayer player(nullptr, nullptr);
        ASSERT_TRUE(player.LoadFromStream(&stream, AudioFileVorbisOGG));
        const double length = player.Length;
        player.Play(true);
        for (int call = 1;; ++call) {
            // Some way into a pass after the first.
            double last = 0.0;
            ASSERT_TRUE(test::WaitUntil([&] {
                const double now = player.GetPlayTime();
                const bool wrapped = now < last;
                last = now;
                return wrapped;
            }));
            ASSERT_TRUE(test::WaitUntil([&] { return player.GetPlayTime() >= 0.15; }));
            before = clock_.Seconds();
            // The mixer stood here or earlier in the pass when the clock was read.
            const double in_pass = player.GetPlayTime();
            player.Play(true);
            const double play_time = player.GetPlayTime();
            after = clock_.Seconds();
            // Played since the restart, not on from where the pass stood.
            EXPECT_LT(play_time, after - before + kUpdate);
            if (after + kUpdate < before + (length - in_pass)) break;
            ASSERT_LT(call, kCalls) << "each call took until the pass in progress could have come round";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        player.Stop();
    }
    const std::vector<float> mix = CloseAndReadMix();
    const std::vector<size_t> bursts = FindBursts(mix, 0.05f, 1000);
    size_t next = 0;
    for (size_t burst : bursts) {
        if (burst >= size_t(before * kRate)) {
            next = burst;
            break;
        }
    }
    ASSERT_GT(next, 0u);
    EXPECT_LT(double(next) / kRate, after + kUpdate);
}

}  // namespace

#pragma once
// Fixtures for the story's sound tests: the story fixture with the system's OpenAL open (the null
// driver, unless a test names another) and the real Ogg Vorbis decoder in the Plug-Ins folder, and
// tones encoded in code, each of its own pitch and length so that a player's file can be told by
// its length and a mix by its frequencies.
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <thread>
#include <utility>

#include "Source/OpenALEE/OpenAL.h"
#include "engine/core/PlugIn.h"
#include "engine/platform/HostPath.h"
#include "game/story/Music.h"
#include "game/story/SkipMode.h"
#include "game/story/SoundEffect.h"
#include "game/story/Voice.h"
#include "story/StoryFixture.h"
#include "support/SoundFixtures.h"

namespace story_test {

constexpr int kToneRate = 22050;

// A mono Ogg Vorbis tone of that pitch and length; encoded once per pair and kept.
inline const Bytes& Tone(double hertz, double seconds, double amplitude = 0.2) {
    static std::map<std::pair<double, double>, Bytes> made;
    auto [it, fresh] = made.try_emplace({hertz, seconds});
    if (fresh) {
        int frames = int(std::lround(seconds * kToneRate));
        std::vector<int16_t> samples(size_t(frames), 0);
        for (int i = 0; i < frames; ++i)
            samples[size_t(i)] = int16_t(32767.0 * amplitude * std::sin(2.0 * M_PI * hertz * i / kToneRate));
        it->second = qel::test::EncodeVorbis(samples, 1, kToneRate);
    }
    return it->second;
}

inline void PauseFor(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

inline bool WaitUntil(const std::function<bool()>& done, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 5) {
        if (done()) return true;
        PauseFor(5);
    }
    return done();
}

inline bool IsPlaying(qel::AudioPlayer* player) {
    return player != nullptr && player->GetState() == qel::AL_PLAYING;
}

// A story fixture (Base) with sound.
template <class Base>
class WithStoryAudio : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        qel::SetSystemString(qel::PlugInsFolder, qel::platform::ToEnginePath(KESTRIN_PLUGIN_DIR).c_str());
        if (open_audio_) {
            ASSERT_TRUE(qel::InitOpenAL(nullptr, nullptr));
        }
    }
    void TearDown() override {
        // Every player goes before OpenAL closes.
        Base::TearDown();
        qel::CloseOpenAL();
        qel::UnloadAllPlugIns();
    }

    bool open_audio_ = true;
};

using StoryAudioTest = WithStoryAudio<StoryTest>;

}  // namespace story_test

#include "game/story/StoryAudio.h"

#include "Source/OpenALEE/OpenAL.h"

namespace avg {

namespace {

constexpr uint32_t kMaxVolume = 1000;

}  // namespace

float VolumeToGain(uint32_t volume) {
    if (volume > kMaxVolume) volume = kMaxVolume;
    return static_cast<float>(volume) * 0.001f;
}

bool IsAudioReady() { return qel::AL.alGenSources != nullptr && qel::AL.alGenBuffers != nullptr; }

std::unique_ptr<qel::AudioPlayer> MakeStoryPlayer(qel::KAR& archive, const qel::String& path) {
    if (!IsAudioReady()) return nullptr;
    return std::make_unique<qel::AudioPlayer>(&archive, path.GetText(), qel::AudioFileVorbisOGG);
}

}  // namespace avg

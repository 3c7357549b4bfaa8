#include "game/story/StoryAudio.h"

#include "Source/OpenALEE/OpenAL.h"
#include "engine/core/LogFrontEnds.h"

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
    auto player = std::make_unique<qel::AudioPlayer>(&archive, path.GetText(), qel::AudioFileVorbisOGG);
    // A sound the decoder refuses (a damaged file) stays silent; the story goes on.
    if (!player->IsLoaded()) qel::LogInfo(u"无法播放声音<%s>", path);
    return player;
}

}  // namespace avg

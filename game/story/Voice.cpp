/*
 * Plays spoken lines from VoiceArchive through one file-scope player that PlayVoice replaces and
 * ReleaseVoice deletes; the stop and volume calls act on whichever player exists and do nothing
 * without one.
 */
#include "game/story/Voice.h"

#include <memory>

#include "game/story/Config.h"
#include "game/story/GameData.h"
#include "game/story/StoryAudio.h"

namespace avg {

namespace {

std::unique_ptr<qel::AudioPlayer> player;

}  // namespace

double PlayVoice(const qel::String& name) {
    if (VoiceArchive == nullptr || name.IsEmpty()) return 0.0;
    qel::String path = name + u".ogg";
    if (!VoiceArchive->FileExists(path.GetText())) return 0.0;
    // The old player is deleted before the new one is made, so two voices never stream at once.
    player.reset();
    player = MakeStoryPlayer(*VoiceArchive, path);
    if (player == nullptr) return 0.0;
    ApplyVoiceVolume();
    player->Play(false);
    return player->GetLength();
}

void StopVoice() {
    if (player != nullptr) player->Stop();
}

void SetVoiceVolume(uint32_t volume) {
    if (player != nullptr) player->SetGain(VolumeToGain(volume));
}

void ApplyVoiceVolume() { SetVoiceVolume(ConfigGlobals.audio.voice); }

void ReleaseVoice() {
    StopVoice();
    player.reset();
}

qel::AudioPlayer* GetVoicePlayer() { return player.get(); }

}  // namespace avg

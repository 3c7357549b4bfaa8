#include "game/story/SoundEffect.h"

#include <array>
#include <memory>

#include "Source/OpenALEE/OpenALTypes.h"
#include "engine/core/Format.h"
#include "engine/core/LogFrontEnds.h"
#include "game/story/Config.h"
#include "game/story/GameData.h"
#include "game/story/SkipMode.h"
#include "game/story/StoryAudio.h"

namespace avg {

namespace {

constexpr int32_t kChannelCount = 2;

struct EffectChannel {
    std::unique_ptr<qel::AudioPlayer> player;
    qel::String looping_name;
    // The looping effect asked for while the skip flag stood, which would play now: it starts
    // when the skip ends. Empty when none is held back.
    qel::String held_name;
};

std::array<EffectChannel, kChannelCount> channels;
std::unique_ptr<qel::AudioSource> system_source;
std::array<std::unique_ptr<qel::AudioBuffer>, kSystemSoundCount> system_buffers;
bool exclusive_playing = false;

bool IsChannel(int32_t channel) { return channel >= 0 && channel < kChannelCount; }

bool EndsInL(const qel::String& name) {
    char16_t last = name.GetChar(name.GetLength() - 1);
    return last == u'L' || last == u'l';
}

// System sound n's buffer (n from 1 to 21), decoded from its file the first time it is wanted
// while the system sounds are up, so that the start-up does not wait for all of them; a missing
// file leaves the buffer empty, and it is not looked for again.
qel::AudioBuffer* SystemBuffer(int32_t n) {
    if (system_source == nullptr) return nullptr;
    std::unique_ptr<qel::AudioBuffer>& buffer = system_buffers[size_t(n - 1)];
    if (buffer == nullptr) {
        buffer = std::make_unique<qel::AudioBuffer>();
        char16_t name[32];
        qel::FormatStr(name, u"SystemSE\\sysse%02d.ogg", n);
        // A file the decoder refuses (damaged, too long to hold whole, or past what the sounds held
        // whole may hold together) is logged as the story's sounds are, and stays silent.
        if (DataArchive != nullptr && DataArchive->FileExists(name) &&
            !buffer->LoadFromKAR(DataArchive.get(), name, qel::AudioFileVorbisOGG)) {
            qel::LogInfo(u"无法播放声音<%s>", name);
        }
    }
    return buffer.get();
}

qel::String EffectPath(const qel::String& name) { return u"SE\\" + name + u".ogg"; }

// A new player on the file, in place of the channel's, started.
void StartOnChannel(EffectChannel& target, const qel::String& path, bool loop) {
    target.player.reset();
    target.player = MakeStoryPlayer(*DataArchive, path);
    if (target.player == nullptr) return;
    SetSoundEffectVolume(ConfigGlobals.audio.se);
    target.player->Play(loop);
}

template <int32_t Channel>
void PlayOnChannel(const char16_t* name) {
    PlaySoundEffect(Channel, name);
}

template <int32_t Channel>
void StopChannel() {
    StopSoundEffect(Channel);
}

}  // namespace

void InitSoundEffects() {
    ReleaseSoundEffects();
    system_source = std::make_unique<qel::AudioSource>(false);
    // The buffers are decoded when their sounds are first wanted (SystemBuffer).
    exclusive_playing = false;
}

void ReleaseSoundEffects() {
    StopAllSoundEffects();
    // The source goes before the buffers: OpenAL refuses to delete a buffer a source still holds.
    system_source.reset();
    for (auto& buffer : system_buffers) buffer.reset();
    for (EffectChannel& channel : channels) channel.player.reset();
    exclusive_playing = false;
}

void PlaySoundEffect(int32_t channel, const char16_t* name) {
    if (!IsChannel(channel) || name == nullptr || name[0] == 0) return;
    EffectChannel& target = channels[size_t(channel)];
    qel::String effect(name);
    bool loop = EndsInL(effect);
    if (loop) {
        target.looping_name = effect;
    } else {
        target.looping_name.Clear();
    }
    qel::String path = EffectPath(effect);
    if (DataArchive == nullptr || !DataArchive->FileExists(path.GetText())) return;
    target.held_name.Clear();
    if (SkipMode) {
        // Nothing starts during a skip, but the effect replaces the channel's as it would: the
        // effect before it ends, and a loop waits for the end of the skip.
        target.player.reset();
        if (loop) target.held_name = effect;
        return;
    }
    StartOnChannel(target, path, loop);
}

void StartHeldSoundEffects() {
    for (EffectChannel& target : channels) {
        if (target.held_name.IsEmpty()) continue;
        const qel::String path = EffectPath(target.held_name);
        target.held_name.Clear();
        if (DataArchive != nullptr) StartOnChannel(target, path, true);
    }
}

void StopSoundEffect(int32_t channel) {
    if (!IsChannel(channel)) return;
    EffectChannel& target = channels[size_t(channel)];
    if (target.player != nullptr) target.player->Stop();
    target.looping_name.Clear();
    target.held_name.Clear();
}

// A stopped channel loops nothing, so it keeps no looping name: a save made afterwards must not
// start the sound again (a movie stops both channels in the middle of the story).
void StopAllSoundEffects() {
    for (int32_t channel = 0; channel < kChannelCount; ++channel) StopSoundEffect(channel);
}

void SetSoundEffectVolume(uint32_t volume) {
    float gain = VolumeToGain(volume);
    for (EffectChannel& channel : channels) {
        if (channel.player != nullptr) channel.player->SetGain(gain);
    }
    if (system_source != nullptr) system_source->SetGain(gain);
}

const char16_t* GetLoopingSoundEffectName(int32_t channel) {
    if (!IsChannel(channel)) return nullptr;
    const qel::String& name = channels[size_t(channel)].looping_name;
    return name.IsEmpty() ? nullptr : name.GetText();
}

void PlaySystemSound(int32_t n, bool exclusive) {
    if (SkipMode || n < 1 || n > kSystemSoundCount || system_source == nullptr) return;
    if (exclusive_playing && system_source->GetState() == qel::AL_PLAYING) return;
    system_source->Stop();
    if (!system_source->Link(SystemBuffer(n))) return;
    SetSoundEffectVolume(ConfigGlobals.audio.se);
    system_source->Play(false);
    exclusive_playing = exclusive;
}

bool RegisterSoundEffectFunctions(qel::VexaVM& engine) {
    struct Command {
        const char16_t* declaration;
        void (*play)(const char16_t*);
    };
    static const Command kPlayCommands[] = {
        {u"void SE_STA0(string)", &PlayOnChannel<0>},   {u"void SE_STA1(string)", &PlayOnChannel<1>},
        {u"void SE_PLY(string)", &PlayOnChannel<0>},    {u"void SE_PLY0(string)", &PlayOnChannel<0>},
        {u"void SE_PLY1(string)", &PlayOnChannel<1>},   {u"void SE_STA0_L(string)", &PlayOnChannel<0>},
        {u"void SE_STA1_L(string)", &PlayOnChannel<1>}, {u"void SE_PLY_L(string)", &PlayOnChannel<0>},
        {u"void SE_PLY0_L(string)", &PlayOnChannel<0>}, {u"void SE_PLY1_L(string)", &PlayOnChannel<1>},
    };
    bool bound = true;
    for (const Command& command : kPlayCommands) bound = engine.MapFunction(command.declaration, command.play) && bound;
    bound = engine.MapFunction(u"void SE_STP0()", &StopChannel<0>) && bound;
    return engine.MapFunction(u"void SE_STP1()", &StopChannel<1>) && bound;
}

qel::AudioPlayer* GetSoundEffectPlayer(int32_t channel) {
    return IsChannel(channel) ? channels[size_t(channel)].player.get() : nullptr;
}

qel::AudioSource* GetSystemSoundSource() { return system_source.get(); }

qel::AudioBuffer* GetSystemSoundBuffer(int32_t n) {
    if (n < 1 || n > kSystemSoundCount) return nullptr;
    qel::AudioBuffer* buffer = SystemBuffer(n);
    return buffer != nullptr && buffer->IsValid() ? buffer : nullptr;
}

}  // namespace avg

#include "Source/OpenALEE/AudioPlayer.h"

#include <new>

#include "Source/OpenALEE/OpenAL.h"
#include "engine/core/Clock.h"
#include "engine/core/KAR.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/MemStream.h"
#include "engine/core/Stream.h"

namespace qel {

namespace {

// The worker never sleeps less, so that a sound of no length cannot make it spin.
constexpr double kMinWakeInterval = 0.01;
// The largest decode block: a tenth of a second of anything sensible is far below it.
constexpr int64_t kMaxChunkSize = 1 << 24;

// Every entry the player calls; without one of them it stays empty.
bool HasPlayerEntries() {
    return AL.alGenSources != nullptr && AL.alGenBuffers != nullptr && AL.alDeleteBuffers != nullptr &&
           AL.alBufferData != nullptr && AL.alSourcei != nullptr && AL.alGetSourcei != nullptr &&
           AL.alSourcePlay != nullptr && AL.alSourceStop != nullptr && AL.alSourcePause != nullptr &&
           AL.alSourceRewind != nullptr && AL.alSourceQueueBuffers != nullptr && AL.alSourceUnqueueBuffers != nullptr;
}

}  // namespace

AudioPlayer::AudioPlayer(KAR* archive, const char16_t* file_name, int32_t type) {
    Index.Bind<&AudioPlayer::GetIndex>(this);
    Length.Bind<&AudioPlayer::GetLength>(this);
    State.Bind<&AudioPlayer::GetState>(this);
    MinGain.Bind<&AudioPlayer::GetMinGain>(this);
    MaxGain.Bind<&AudioPlayer::GetMaxGain>(this);
    Loop.Bind<&AudioPlayer::GetLoop, &AudioPlayer::SetLoop>(this);
    Pitch.Bind<&AudioPlayer::GetPitch, &AudioPlayer::SetPitch>(this);
    Gain.Bind<&AudioPlayer::GetGain, &AudioPlayer::SetGain>(this);
    ConeGain.Bind<&AudioPlayer::GetConeGain, &AudioPlayer::SetConeGain>(this);
    RolloffFactor.Bind<&AudioPlayer::GetRolloffFactor, &AudioPlayer::SetRolloffFactor>(this);
    if (!HasPlayerEntries()) {
        LogError(u"OpenAL/EE 还未初始化!");
        return;
    }
    if (!source.Create()) return;
    source_index = source.GetIndex();
    source.SetLoop(false);
    {
        OpenALScope scope;
        AL.alGenBuffers(kBufferCount, buffers);
        buffers_made = QEL_CHECK_AL_ERROR() == nullptr;
    }
    if (archive != nullptr && file_name != nullptr) LoadFromKAR(archive, file_name, type);
}

AudioPlayer::~AudioPlayer() {
    // The worker is joined before anything it uses goes, the AL buffers before the source.
    Clear();
    Thread::Terminate();
    if (buffers_made && AL.alDeleteBuffers != nullptr) {
        OpenALScope scope;
        if (AL.alSourcei != nullptr && source.HasSource()) AL.alSourcei(source_index, AL_BUFFER, 0);
        AL.alDeleteBuffers(kBufferCount, buffers);
        QEL_CHECK_AL_ERROR();
    }
    buffers_made = false;
}

bool AudioPlayer::LoadFromStream(Stream* stream, int32_t type) {
    if (AL.alGenBuffers == nullptr || stream == nullptr || !buffers_made || !source.HasSource()) return false;
    Clear();
    if (type != AudioFileVorbisOGG) {
        LogError(u"未支持的音频文件类型！AudioFileType:%d", type);
        return false;
    }
    int64_t remaining = stream->GetRemaining();
    if (remaining <= 0 || remaining > INT32_MAX) return false;
    file_data.reset(new (std::nothrow) uint8_t[static_cast<std::size_t>(remaining)]);
    if (file_data == nullptr || !stream->ReadAll(file_data.get(), remaining)) {
        file_data.reset();
        return false;
    }
    file_size = static_cast<int32_t>(remaining);
    if (OpenDecoder()) return true;
    file_data.reset();
    file_size = 0;
    return false;
}

bool AudioPlayer::LoadFromFile(const char16_t* path, int32_t type) {
    int32_t resolved = ResolveAudioFileType(type, path, false);
    if (resolved == AudioFileByName) {
        LogError(u"未支持的音频文件类型！AudioFileType:%d", type);
        return false;
    }
    MemStream file;
    if (path == nullptr || !file.LoadFromFile(path)) return false;
    return LoadFromStream(&file, resolved);
}

bool AudioPlayer::LoadFromKAR(KAR* archive, const char16_t* name, int32_t type) {
    int32_t resolved = ResolveAudioFileType(type, name, false);
    if (resolved == AudioFileByName) {
        LogError(u"未支持的音频文件类型！AudioFileType:%d", type);
        return false;
    }
    if (archive == nullptr || name == nullptr) return false;
    std::unique_ptr<Stream> file = archive->OpenFile(name, false);
    if (file == nullptr) return false;
    return LoadFromStream(file.get(), resolved);
}

bool AudioPlayer::OpenDecoder() {
    decoder = GetAudioPlugIn(GetAudioDecoderName(AudioFileVorbisOGG));
    if (decoder == nullptr || decoder->Open == nullptr || decoder->Read == nullptr || decoder->Restart == nullptr ||
        decoder->Close == nullptr) {
        return false;
    }
    double seconds = 0.0;
    void* opened = decoder->Open(file_data.get(), file_size, &format, &frequency, &seconds);
    // The decoder has logged why, when it says (GetAudioPlugIn).
    if (opened == nullptr) return false;
    int64_t frame = GetAudioFrameSize(format);
    int64_t per_second = frequency > 0 ? int64_t{frequency} * frame : 0;
    // A tenth of a second, in whole frames: OpenAL refuses a buffer that ends inside a frame.
    int64_t size = (per_second + 9) / 10;
    if (frame > 0) size = (size + frame - 1) / frame * frame;
    if (size <= 0 || size > kMaxChunkSize) {
        decoder->Close(opened);
        return false;
    }
    chunk.reset(new (std::nothrow) uint8_t[static_cast<std::size_t>(size)]);
    if (chunk == nullptr) {
        decoder->Close(opened);
        return false;
    }
    handle = opened;
    chunk_size = static_cast<uint32_t>(size);
    length = seconds > 0.0 ? seconds : 0.0;
    wake_interval = length / 3 < 0.1 ? length * 0.1 : 0.1;
    if (wake_interval < kMinWakeInterval) wake_interval = kMinWakeInterval;
    return true;
}

// Decodes the next chunk into the buffer and describes it in `decoded`. The buffer is filled
// whole while there is sound: at the end of the data a looping sound reads on from its beginning
// into the rest of the same buffer, so that on the source's queue the next pass follows the last
// sample of this one and a wrap holds as much sound queued as any other moment. Short only at the
// end of a sound that does not loop, or where a looping one decodes nothing from its beginning.
// False when it holds nothing (the end of a sound that does not loop, a looping sound that
// decodes nothing from its beginning) and on an AL error. first_of_pass: the decoder has just been
// restarted.
bool AudioPlayer::DecodeChunk(ALuint buffer, bool first_of_pass) {
    const auto room = static_cast<int32_t>(chunk_size);
    int32_t filled = 0;
    bool at_beginning = first_of_pass;
    while (filled < room) {
        int32_t count = decoder->Read(handle, chunk.get() + filled, room - filled);
        if (count > room - filled) count = room - filled;
        if (count > 0) {
            filled += count;
            pass_decoded += count;
            at_beginning = false;
            continue;
        }
        if (!loop || at_beginning) break;
        if (pass_decoded > 0) pass_bytes = pass_decoded;
        pass_decoded = 0;
        decoder->Restart(handle);
        at_beginning = true;
    }
    if (filled <= 0) return false;
    OpenALScope scope;
    AL.alBufferData(buffer, format, chunk.get(), filled, frequency);
    if (QEL_CHECK_AL_ERROR() != nullptr) return false;
    decoded = QueuedChunk{buffer, filled};
    return true;
}

void AudioPlayer::Enqueue(const QueuedChunk& queued) {
    if (queue_count == kBufferCount) return;
    queue[(queue_head + queue_count) % kBufferCount] = queued;
    ++queue_count;
}

AudioPlayer::QueuedChunk AudioPlayer::Dequeue() {
    if (queue_count == 0) return QueuedChunk{};
    QueuedChunk finished = queue[queue_head];
    queue_head = (queue_head + 1) % kBufferCount;
    --queue_count;
    played_bytes += finished.bytes;
    if (pass_bytes > 0) played_bytes %= pass_bytes;
    return finished;
}

void AudioPlayer::UnqueueAll() {
    OpenALScope scope;
    ALint queued = 0;
    AL.alGetSourcei(source_index, AL_BUFFERS_QUEUED, &queued);
    for (ALint i = 0; i < queued; ++i) {
        ALuint buffer = 0;
        AL.alSourceUnqueueBuffers(source_index, 1, &buffer);
    }
    QEL_CHECK_AL_ERROR();
    queue_head = 0;
    queue_count = 0;
}

// Decoding runs outside the AL scopes: only the AL calls and their checks hold the lock.
bool AudioPlayer::Restart() {
    {
        OpenALScope scope;
        AL.alSourceStop(source_index);
    }
    UnqueueAll();
    decoder->Restart(handle);
    played_bytes = 0;
    pass_bytes = 0;
    pass_decoded = 0;
    if (!DecodeChunk(buffers[0], true)) {
        state = AudioPlayerStopRequested;
        return false;
    }
    QueuedChunk filled[kBufferCount];
    filled[0] = decoded;
    int count = 1;
    while (count < kBufferCount && DecodeChunk(buffers[count], false)) filled[count++] = decoded;
    for (int i = 0; i < count; ++i) Enqueue(filled[i]);
    OpenALScope scope;
    AL.alSourceQueueBuffers(source_index, count, buffers);
    AL.alSourcePlay(source_index);
    QEL_CHECK_AL_ERROR();
    state = AudioPlayerPlaying;
    return true;
}

void AudioPlayer::AdvanceFade() {
    if (!fading) return;
    double now = GetDoubleTime();
    if (now >= fade_end_time) {
        fading = false;
        source.SetGain(fade_target);
    } else {
        source.SetGain(fade_start_gain + static_cast<float>((now - fade_start_time) / fade_duration) * fade_delta);
    }
}

bool AudioPlayer::RefillStep() {
    ALint processed = 0;
    {
        OpenALScope scope;
        AL.alGetSourcei(source_index, AL_BUFFERS_PROCESSED, &processed);
    }
    if (processed <= 0) return true;
    AdvanceFade();
    for (; processed > 0; --processed) {
        Dequeue();
        ALuint buffer = 0;
        {
            OpenALScope scope;
            AL.alSourceUnqueueBuffers(source_index, 1, &buffer);
            QEL_CHECK_AL_ERROR();
        }
        if (!DecodeChunk(buffer, false)) return false;
        Enqueue(decoded);
        OpenALScope scope;
        AL.alSourceQueueBuffers(source_index, 1, &buffer);
        QEL_CHECK_AL_ERROR();
    }
    return true;
}

void AudioPlayer::FinishWorker(int32_t final_state) {
    state = final_state;
    worker_active = false;
}

void AudioPlayer::Execute() {
    const uint32_t sleep_ms = static_cast<uint32_t>(wake_interval * 1000.0);
    for (;;) {
        Lock();
        if (IsStopRequested()) state = AudioPlayerStopRequested;
        if (state == AudioPlayerPlaying) {
            if (RefillStep()) {
                OpenALScope scope;
                const int playing = source.GetState();
                if (playing == AL_STOPPED) dry_runs.fetch_add(1, std::memory_order_relaxed);
                if (playing != AL_PLAYING) AL.alSourcePlay(source_index);
            } else if (!loop) {
                // Written under the lock, so a Play in between sees that no worker runs.
                FinishWorker(AudioPlayerStopped);
                Unlock();
                return;
            } else {
                // A looping sound goes on within the refill, without a stop (DecodeChunk); here
                // it decoded nothing even from its beginning, or OpenAL refused a buffer: it
                // starts over, and ends when even that decodes nothing.
                Restart();
            }
        }
        if (state == AudioPlayerStopRequested) {
            {
                OpenALScope scope;
                AL.alSourceStop(source_index);
                AL.alSourcei(source_index, AL_BUFFER, 0);
                UnqueueAll();
            }
            FinishWorker(AudioPlayerStopped);
            Unlock();
            return;
        }
        Unlock();
        Sleep(sleep_ms);
    }
}

void AudioPlayer::StartWorker() {
    if (worker_active) return;
    // An ended worker is joined before a new one starts.
    if (GetIsRunning()) Thread::Terminate();
    worker_active = Thread::Start(ThreadPriority::Normal);
}

void AudioPlayer::Play(bool looping) {
    if (!IsLoaded()) return;
    MutexLocker lock(*this);
    loop = looping;
    dry_runs.store(0, std::memory_order_relaxed);
    if (state == AudioPlayerPaused) Thread::Resume();
    StartWorker();
    Restart();
}

void AudioPlayer::Stop() {
    if (!IsLoaded()) return;
    Lock();
    if (state != AudioPlayerStopped) {
        if (state == AudioPlayerPaused) Thread::Resume();
        state = AudioPlayerStopRequested;
    }
    Unlock();
    // The worker's sleep ends at once on the stop request; it cleans up and ends.
    Thread::Terminate();
    MutexLocker lock(*this);
    state = AudioPlayerStopped;
    worker_active = false;
    // What was still queued after the end of the data stops too.
    OpenALScope scope;
    AL.alSourceStop(source_index);
    AL.alSourcei(source_index, AL_BUFFER, 0);
    UnqueueAll();
}

int32_t AudioPlayer::Suspend() {
    if (!IsLoaded()) return -1;
    MutexLocker lock(*this);
    int32_t previous = state;
    if (state == AudioPlayerPaused) {
        state = AudioPlayerPlaying;
        Thread::Resume();
        OpenALScope scope;
        AL.alSourcePlay(source_index);
    } else if (state == AudioPlayerPlaying) {
        state = AudioPlayerPaused;
        {
            OpenALScope scope;
            AL.alSourcePause(source_index);
        }
        // Taken while the lock is held: the worker pauses at its next sleep, outside its step.
        Thread::Suspend();
    }
    return previous;
}

int32_t AudioPlayer::Resume() {
    if (!IsLoaded()) return -1;
    MutexLocker lock(*this);
    int32_t previous = state;
    if (state == AudioPlayerPaused || state == AudioPlayerPlaying) {
        if (state == AudioPlayerPaused) Thread::Resume();
        state = AudioPlayerPlaying;
        OpenALScope scope;
        AL.alSourceRewind(source_index);
    }
    return previous;
}

void AudioPlayer::Clear() {
    if (!IsLoaded()) return;
    Stop();
    MutexLocker lock(*this);
    decoder->Close(handle);
    handle = nullptr;
    file_data.reset();
    file_size = 0;
    chunk.reset();
    chunk_size = 0;
    length = 0.0;
    played_bytes = 0;
    fading = false;
}

double AudioPlayer::GetPlayTime() {
    if (!IsLoaded()) return 0.0;
    ALint offset = 0;
    int64_t played = 0;
    {
        MutexLocker lock(*this);
        {
            OpenALScope scope;
            AL.alGetSourcei(source_index, AL_BYTE_OFFSET, &offset);
        }
        // The offset counts from the oldest buffer still queued, finished ones too. Every pass
        // decodes to the same bytes: where the mixer stands in the pass in progress is what it
        // has played since the (re)start, less the whole passes.
        played = played_bytes + offset;
        if (pass_bytes > 0) played %= pass_bytes;
    }
    const int64_t per_second = int64_t{GetAudioFrameSize(format)} * frequency;
    return played > 0 && per_second > 0 ? static_cast<double>(played) / static_cast<double>(per_second) : 0.0;
}

void AudioPlayer::AutoGain(float target, double seconds) {
    if (!IsLoaded()) return;
    MutexLocker lock(*this);
    fade_start_gain = source.GetGain();
    fade_start_time = GetDoubleTime();
    fade_target = target;
    fade_end_time = fade_start_time + seconds;
    fade_duration = seconds;
    fade_delta = target - fade_start_gain;
    fading = true;
}

int32_t AudioPlayer::GetPlayerState() {
    MutexLocker lock(*this);
    return state;
}

bool AudioPlayer::GetLoop() {
    MutexLocker lock(*this);
    return loop;
}

void AudioPlayer::SetLoop(bool value) {
    MutexLocker lock(*this);
    loop = value;
}

float AudioPlayer::GetGain() {
    MutexLocker lock(*this);
    return source.GetGain();
}

void AudioPlayer::SetGain(float value) {
    // The worker's fade writes the gain too, under the same lock.
    MutexLocker lock(*this);
    source.SetGain(value);
}

}  // namespace qel

#pragma once
// A streaming player of one Ogg Vorbis sound: the whole compressed file is held in memory, the
// "VorbisOGG" decoder turns it into PCM a tenth of a second at a time, and the player's worker
// thread keeps three OpenAL buffers queued on one source.
//
// Threads: the player's lock (its Mutex base) guards its state between the worker and the
// calling thread; Play, Stop, Suspend, Resume, GetPlayTime, AutoGain, Loop and Gain take it.
// Every decoder call on the player's handle is made under the lock. Pausing is cooperative: the
// worker stops at its next sleep, never inside its locked step. Without OpenAL, or while no sound
// is loaded, every operation does nothing.
#include <atomic>
#include <cstdint>
#include <memory>

#include "Source/OpenALEE/AudioPlugIn.h"
#include "Source/OpenALEE/AudioSource.h"
#include "engine/core/Thread.h"

namespace qel {

class KAR;
class Stream;

enum AudioPlayerState : int32_t {
    AudioPlayerStopped = 0,
    AudioPlayerPlaying = 1,
    AudioPlayerPaused = 2,
    AudioPlayerStopRequested = 3,
};

class AudioPlayer : public Thread {
public:
    // Makes the source and the three buffers, then loads the file from the archive (none: empty).
    AudioPlayer(KAR* archive, const char16_t* file_name, int32_t type = AudioFileByName);
    ~AudioPlayer() override;

    void Execute() override;
    // A pause toggle: pauses a playing player, continues a paused one.
    int32_t Suspend() override;
    // Continues a paused player from the start of its queued buffers; nothing when stopped.
    int32_t Resume() override;

    // Only Ogg Vorbis (type 2) plays; type 0 decides by the extension (".ogg").
    virtual bool LoadFromStream(Stream* stream, int32_t type);
    virtual bool LoadFromFile(const char16_t* path, int32_t type = AudioFileByName);
    virtual bool LoadFromKAR(KAR* archive, const char16_t* name, int32_t type = AudioFileByName);
    // From the beginning, also while playing; starts the worker when none runs.
    virtual void Play(bool looping);
    // Ends playback and the worker; returns once the worker has ended.
    virtual void Stop();
    // Stops and forgets the sound.
    virtual void Clear();
    // Seconds since the start of the current pass: a looping sound counts from 0 each time round.
    virtual double GetPlayTime();
    // Fades the gain linearly to target over that many seconds.
    virtual void AutoGain(float target, double seconds);

    bool IsLoaded() const { return handle != nullptr; }
    ALuint GetIndex() const { return source.GetIndex(); }
    double GetLength() const { return length; }
    int GetState() const { return source.GetState(); }
    // The player's own state (AudioPlayerState), read under the lock.
    int32_t GetPlayerState();
    float GetMinGain() const { return source.GetMinGain(); }
    float GetMaxGain() const { return source.GetMaxGain(); }
    bool GetLoop();
    void SetLoop(bool value);
    float GetPitch() const { return source.GetPitch(); }
    void SetPitch(float value) { source.SetPitch(value); }
    float GetGain();
    void SetGain(float value);
    float GetConeGain() const { return source.GetConeGain(); }
    void SetConeGain(float value) { source.SetConeGain(value); }
    float GetRolloffFactor() const { return source.GetRolloffFactor(); }
    void SetRolloffFactor(float value) { source.SetRolloffFactor(value); }
    // The worker's sleep between steps and the bytes decoded per buffer.
    double GetWakeInterval() const { return wake_interval; }
    uint32_t GetChunkSize() const { return chunk_size; }
    // How often since the last Play the worker came to refill a source that had played every
    // queued buffer and stopped, and started it again: each time the sound had a gap, the refill
    // having come too late. A Resume's rewind is no such stop.
    uint32_t GetDryRuns() const { return dry_runs.load(std::memory_order_relaxed); }

    Property<const ALuint> Index;
    Property<const double> Length;
    Property<const int> State;
    Property<const float> MinGain;
    Property<const float> MaxGain;
    Property<bool> Loop;
    Property<float> Pitch;
    Property<float> Gain;
    Property<float> ConeGain;
    Property<float> RolloffFactor;

private:
    static constexpr int kBufferCount = 3;

    // One buffer on the source's queue and the bytes it holds.
    struct QueuedChunk {
        ALuint buffer = 0;
        int32_t bytes = 0;
    };

    bool OpenDecoder();
    bool DecodeChunk(ALuint buffer, bool first_of_pass);
    bool Restart();
    bool RefillStep();
    void AdvanceFade();
    void UnqueueAll();
    void Enqueue(const QueuedChunk& chunk);
    QueuedChunk Dequeue();
    void StartWorker();
    void FinishWorker(int32_t final_state);

    AudioSource source{false};
    ALuint source_index = 0;
    ALuint buffers[kBufferCount] = {};
    bool buffers_made = false;
    std::unique_ptr<uint8_t[]> file_data;
    int32_t file_size = 0;
    const AudioPlugInInterface* decoder = nullptr;
    void* handle = nullptr;
    int32_t format = 0;
    int32_t frequency = 0;
    double length = 0.0;
    std::unique_ptr<uint8_t[]> chunk;
    uint32_t chunk_size = 0;
    // Bytes of the finished (unqueued) buffers since the (re)start, less the whole passes among
    // them once a pass's length is known.
    int64_t played_bytes = 0;
    // The bytes of one whole pass, known once the decoder has come to the end of the data (0
    // before), and the bytes decoded so far of the pass being decoded.
    int64_t pass_bytes = 0;
    int64_t pass_decoded = 0;
    // The source's queue, oldest first, as the player queued it: queue_count entries from
    // queue_head on, in a ring.
    QueuedChunk queue[kBufferCount] = {};
    int queue_head = 0;
    int queue_count = 0;
    // What the last DecodeChunk put into its buffer.
    QueuedChunk decoded;
    double wake_interval = 0.1;
    // Written by the worker and by Play under the lock; read without it.
    std::atomic<uint32_t> dry_runs{0};
    bool loop = false;
    int32_t state = AudioPlayerStopped;
    bool worker_active = false;
    bool fading = false;
    float fade_start_gain = 0.0f;
    float fade_delta = 0.0f;
    float fade_target = 0.0f;
    double fade_start_time = 0.0;
    double fade_end_time = 0.0;
    double fade_duration = 0.0;
};

}  // namespace qel

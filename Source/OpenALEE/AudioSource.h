#pragma once
// One OpenAL source, its settings mirrored in members and properties, with play, pause, stop and
// rewind. Every AL call is skipped when its entry is not loaded, so without OpenAL all of it is
// a no-op. A source does not own the buffer it is linked to: the owner of both keeps the buffer
// alive while it is linked. Main thread only, except the source embedded in a streaming player,
// which its worker drives under the player's lock.
#include <cstdint>

#include "Source/OpenALEE/OpenALTypes.h"
#include "engine/core/Property.h"

namespace qel {

class AudioBuffer;

class AudioSource {
public:
    static constexpr ALuint kNoSource = 0xFFFFFFFFu;

    explicit AudioSource(bool create_now = true);
    virtual void SetLoop(bool value);
    virtual ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // From the beginning (a playing source is stopped first), looping as asked; true when the
    // library reports no error.
    virtual bool Play(bool looping);
    // A toggle: pauses a playing source, resumes a paused one.
    virtual void Pause();
    virtual void Stop();
    virtual void Rewind();
    // Makes a new AL source (closing the old one); false with a log line without OpenAL or when
    // no more sources can be made.
    virtual bool Create();
    virtual void Close();

    // Plays that buffer from now on; false, the source untouched, for no buffer, an empty one or
    // no OpenAL.
    bool Link(AudioBuffer* buffer);

    ALuint GetIndex() const { return index; }
    // Seconds played of the linked buffer; 0 without a source or a linked buffer.
    double GetTime() const;
    // AL_SOURCE_STATE; 0 without a source.
    int GetState() const;
    float GetMinGain() const;
    float GetMaxGain() const;
    bool GetLoop() const { return loop != 0; }
    float GetPitch() const { return pitch; }
    float GetGain() const { return gain; }
    float GetConeGain() const { return cone_outer_gain; }
    float GetRolloffFactor() const { return rolloff_factor; }
    // Each stores the value and sets it on the source; nothing without a source.
    void SetPitch(float value);
    void SetGain(float value);
    void SetConeGain(float value);
    void SetRolloffFactor(float value);
    bool HasSource() const { return index != kNoSource; }

    Property<const ALuint> Index;
    Property<const double> Time;
    Property<const int> State;
    Property<const float> MinGain;
    Property<const float> MaxGain;
    Property<bool> Loop;
    Property<float> Pitch;
    Property<float> Gain;
    Property<float> ConeGain;
    Property<float> RolloffFactor;

protected:
    bool SetFloat(ALenum parameter, float value, float* member);
    void ReadBackSettings();

    AudioBuffer* buffer = nullptr;
    ALuint index = kNoSource;
    uint8_t paused = 0;
    uint8_t loop = 0;
    float pitch = 0.0f;
    float gain = 0.0f;
    float cone_outer_gain = 0.0f;
    float position[3] = {};
    float velocity[3] = {};
    float direction[3] = {};
    float reference_distance = 0.0f;
    float max_distance = 0.0f;
    float rolloff_factor = 0.0f;
    float cone_inner_angle = 0.0f;
    float cone_outer_angle = 0.0f;
};

}  // namespace qel

/*
 * Wraps one OpenAL source for the engine's sound objects. The constructor binds each property to
 * this object's getters and setters, and by default creates the source at once. Create asks the
 * library for a source and reads its settings back into the members. Link attaches a buffer,
 * creating the source first if there is none, and Close deletes the source and forgets the buffer.
 * Every AL call runs inside an OpenALScope, so an error check inside one sees only the errors of
 * that scope's calls.
 */
#include "Source/OpenALEE/AudioSource.h"

#include "Source/OpenALEE/AudioBuffer.h"
#include "Source/OpenALEE/OpenAL.h"
#include "engine/core/LogFrontEnds.h"

namespace qel {

AudioSource::AudioSource(bool create_now) {
    // Each property calls this object's own methods through the binding, so the bindings must be
    // made before any property is read.
    Index.Bind<&AudioSource::GetIndex>(this);
    Time.Bind<&AudioSource::GetTime>(this);
    State.Bind<&AudioSource::GetState>(this);
    MinGain.Bind<&AudioSource::GetMinGain>(this);
    MaxGain.Bind<&AudioSource::GetMaxGain>(this);
    Loop.Bind<&AudioSource::GetLoop, &AudioSource::SetLoop>(this);
    Pitch.Bind<&AudioSource::GetPitch, &AudioSource::SetPitch>(this);
    Gain.Bind<&AudioSource::GetGain, &AudioSource::SetGain>(this);
    ConeGain.Bind<&AudioSource::GetConeGain, &AudioSource::SetConeGain>(this);
    RolloffFactor.Bind<&AudioSource::GetRolloffFactor, &AudioSource::SetRolloffFactor>(this);
    // With create_now false there is no AL source until Create or Link is called, and every other
    // method does nothing until then.
    if (create_now) Create();
}

AudioSource::~AudioSource() { Close(); }

void AudioSource::SetLoop(bool value) {
    if (AL.alSourcei == nullptr || !HasSource()) return;
    OpenALScope scope;
    // The member changes only once the source is known to exist, so GetLoop reports what was last
    // set on a real source.
    loop = value ? 1 : 0;
    AL.alSourcei(index, AL_LOOPING, loop);
}

bool AudioSource::Play(bool looping) {
    if (AL.alSourcePlay == nullptr || !HasSource()) return false;
    OpenALScope scope;
    // A playing source is stopped first, so Play always starts over from the beginning.
    if (GetState() == AL_PLAYING && AL.alSourceStop != nullptr) AL.alSourceStop(index);
    AL.alSourcePlay(index);
    // The loop flag is set after starting. SetLoop opens a second scope on this thread, which the
    // recursive lock allows.
    SetLoop(looping);
    paused = 0;
    // The check covers every call made in this scope: the stop, the play and the loop setting.
    return QEL_CHECK_AL_ERROR() == nullptr;
}

void AudioSource::Pause() {
    if (!HasSource()) return;
    OpenALScope scope;
    // The direction of the toggle comes from the flag this object keeps, not from the source's AL
    // state. Play resets the flag to 0.
    if (paused != 0) {
        if (AL.alSourcePlay != nullptr) AL.alSourcePlay(index);
        paused = 0;
    } else {
        if (AL.alSourcePause != nullptr) AL.alSourcePause(index);
        paused = 1;
    }
}

void AudioSource::Stop() {
    if (AL.alSourceStop == nullptr || !HasSource()) return;
    OpenALScope scope;
    AL.alSourceStop(index);
}

void AudioSource::Rewind() {
    if (AL.alSourceRewind == nullptr || !HasSource()) return;
    OpenALScope scope;
    AL.alSourceRewind(index);
}

bool AudioSource::Create() {
    if (AL.alGenSources == nullptr) {
        LogError(u"OpenAL/EE 还未初始化!");
        return false;
    }
    // Closing first deletes any earlier source and unlinks its buffer, so calling Create again
    // replaces the source.
    Close();
    OpenALScope scope;
    ALuint source = 0;
    AL.alGenSources(1, &source);
    if (QEL_CHECK_AL_ERROR() != nullptr) {
        // Close has already run, so on failure the object has no source at all.
        index = kNoSource;
        LogError(u"无法再创建音频播放源了！");
        return false;
    }
    index = source;
    loop = 0;
    // The members take the new source's starting values from the library, so the getters return
    // real values before any setter has been called.
    ReadBackSettings();
    return true;
}

void AudioSource::ReadBackSettings() {
    if (AL.alGetSourcef == nullptr || AL.alGetSourcefv == nullptr) return;
    OpenALScope scope;
    AL.alGetSourcef(index, AL_PITCH, &pitch);
    AL.alGetSourcef(index, AL_GAIN, &gain);
    AL.alGetSourcef(index, AL_CONE_OUTER_GAIN, &cone_outer_gain);
    AL.alGetSourcefv(index, AL_POSITION, position);
    AL.alGetSourcefv(index, AL_VELOCITY, velocity);
    AL.alGetSourcefv(index, AL_DIRECTION, direction);
    AL.alGetSourcef(index, AL_MAX_DISTANCE, &max_distance);
    AL.alGetSourcef(index, AL_REFERENCE_DISTANCE, &reference_distance);
    AL.alGetSourcef(index, AL_ROLLOFF_FACTOR, &rolloff_factor);
    AL.alGetSourcef(index, AL_CONE_INNER_ANGLE, &cone_inner_angle);
    AL.alGetSourcef(index, AL_CONE_OUTER_ANGLE, &cone_outer_angle);
}

void AudioSource::Close() {
    // Calling it twice, or on an object that never had a source, does nothing.
    if (!HasSource()) return;
    if (AL.alDeleteSources != nullptr) {
        OpenALScope scope;
        AL.alDeleteSources(1, &index);
    }
    index = kNoSource;
    // A new source starts with nothing linked, so the pointer to the old buffer is dropped.
    buffer = nullptr;
}

bool AudioSource::Link(AudioBuffer* linked) {
    // A missing or zero-length buffer is refused before any source is made or stopped.
    if (linked == nullptr || linked->GetLength() <= 0.0 || AL.alSourcei == nullptr) return false;
    if (HasSource()) {
        // The source is stopped before its AL_BUFFER changes, because OpenAL attaches a buffer
        // only to a source that is not playing.
        Stop();
    } else if (!Create()) {
        return false;
    }
    OpenALScope scope;
    AL.alSourcei(index, AL_BUFFER, static_cast<ALint>(linked->GetIndex()));
    buffer = linked;
    return QEL_CHECK_AL_ERROR() == nullptr;
}

double AudioSource::GetTime() const {
    if (!HasSource() || AL.alGetSourcei == nullptr || buffer == nullptr || buffer->GetSize() <= 0) return 0.0;
    ALint offset = 0;
    OpenALScope scope;
    AL.alGetSourcei(index, AL_BYTE_OFFSET, &offset);
    // The byte offset is scaled to seconds through the buffer's size. For example, offset 88200 of
    // a 176400-byte buffer that lasts 1.0 s gives 0.5 s.
    return static_cast<double>(offset) / buffer->GetSize() * buffer->GetLength();
}

int AudioSource::GetState() const {
    if (!HasSource() || AL.alGetSourcei == nullptr) return 0;
    ALint state = 0;
    OpenALScope scope;
    AL.alGetSourcei(index, AL_SOURCE_STATE, &state);
    return state;
}

float AudioSource::GetMinGain() const {
    float value = 0.0f;
    if (!HasSource() || AL.alGetSourcef == nullptr) return value;
    OpenALScope scope;
    AL.alGetSourcef(index, AL_MIN_GAIN, &value);
    return value;
}

float AudioSource::GetMaxGain() const {
    float value = 0.0f;
    if (!HasSource() || AL.alGetSourcef == nullptr) return value;
    OpenALScope scope;
    AL.alGetSourcef(index, AL_MAX_GAIN, &value);
    return value;
}

// This is the common path for the four float setters. The member is written only when the AL call
// will be made.
bool AudioSource::SetFloat(ALenum parameter, float value, float* member) {
    if (AL.alSourcef == nullptr || !HasSource()) return false;
    *member = value;
    OpenALScope scope;
    AL.alSourcef(index, parameter, value);
    return true;
}

void AudioSource::SetPitch(float value) { SetFloat(AL_PITCH, value, &pitch); }
void AudioSource::SetGain(float value) { SetFloat(AL_GAIN, value, &gain); }
void AudioSource::SetConeGain(float value) { SetFloat(AL_CONE_OUTER_GAIN, value, &cone_outer_gain); }
void AudioSource::SetRolloffFactor(float value) { SetFloat(AL_ROLLOFF_FACTOR, value, &rolloff_factor); }

}  // namespace qel

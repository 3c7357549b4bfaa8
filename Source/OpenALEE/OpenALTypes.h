/*
 * Declares the OpenAL vocabulary from nothing but <cstdint>: aliases for the 1.1 API's C types,
 * its enumeration values as constants in namespace qel, and three X-macro lists. Each list takes a
 * macro X and expands it once per entry, so a consumer can define X to turn one entry into a
 * pointer type, a table field and the name string to look up, and all three stay in step. The ALC
 * and core lists carry the result and parameter types needed to call through a pointer. The effect
 * list carries only names, so it can yield the lookup string but no callable signature. Because
 * nothing here is checked against the library's own headers, a wrong value or signature still
 * compiles and goes wrong only when the call is made.
 */
#pragma once
// The OpenAL 1.1 types, the enumeration values the engine uses, and the lists of entry points that
// the binding fetches by name. The library is never linked: every call goes through the tables
// of OpenAL.h, filled at run time from these lists.
#include <cstdint>

// Left incomplete and declared outside namespace qel, so the name is the same global type the
// library uses; code can only hold and pass pointers to a device, never look inside one.
struct ALCdevice;
// Incomplete like ALCdevice: a context is an opaque handle that is created, made current and
// destroyed only through the ALC entry points.
struct ALCcontext;

namespace qel {

using ALboolean = char;
using ALchar = char;
using ALbyte = signed char;
using ALubyte = unsigned char;
using ALshort = short;
using ALushort = unsigned short;
using ALint = int;
using ALuint = unsigned int;
using ALsizei = int;
using ALenum = int;
using ALfloat = float;
using ALdouble = double;
using ALvoid = void;
using ALCboolean = char;
using ALCchar = char;
using ALCint = int;
using ALCuint = unsigned int;
using ALCsizei = int;
using ALCenum = int;
using ALCvoid = void;

// AL_NONE and AL_NO_ERROR share the value 0 but mean different things. Used as a buffer name with
// AL_BUFFER, zero detaches the buffer; returned from alGetError, zero means no error is pending.
constexpr ALenum AL_NONE = 0;
constexpr ALenum AL_NO_ERROR = 0;
// The cone angles are in degrees. A listener outside the outer angle hears the source scaled by
// AL_CONE_OUTER_GAIN.
constexpr ALenum AL_CONE_INNER_ANGLE = 0x1001;
constexpr ALenum AL_CONE_OUTER_ANGLE = 0x1002;
// Pitch multiplies the playback rate, so 2.0 plays a 1 s buffer in 0.5 s, an octave up.
constexpr ALenum AL_PITCH = 0x1003;
// Position, direction and velocity each take three floats, through alSource3f/alSourcefv or the
// listener equivalents.
constexpr ALenum AL_POSITION = 0x1004;
constexpr ALenum AL_DIRECTION = 0x1005;
constexpr ALenum AL_VELOCITY = 0x1006;
// Takes 0 or 1 through alSourcei. A looping source never reaches AL_STOPPED on its own.
constexpr ALenum AL_LOOPING = 0x1007;
// Set through alSourcei with a buffer name to play one whole buffer; a source fed by the queue
// calls is used instead of this.
constexpr ALenum AL_BUFFER = 0x1009;
// Linear scale: 1.0 leaves the sound unchanged and 0.5 halves the amplitude. The result is clamped
// to the AL_MIN_GAIN..AL_MAX_GAIN range that follows.
constexpr ALenum AL_GAIN = 0x100A;
constexpr ALenum AL_MIN_GAIN = 0x100D;
constexpr ALenum AL_MAX_GAIN = 0x100E;
// Read through alGetSourcei; the answer is one of the next four values.
constexpr ALenum AL_SOURCE_STATE = 0x1010;
// A source is AL_INITIAL from creation until it is first played, and it returns to this state
// after a rewind.
constexpr ALenum AL_INITIAL = 0x1011;
constexpr ALenum AL_PLAYING = 0x1012;
constexpr ALenum AL_PAUSED = 0x1013;
constexpr ALenum AL_STOPPED = 0x1014;
// For streaming, queued counts every buffer on the source's queue, played or not.
constexpr ALenum AL_BUFFERS_QUEUED = 0x1015;
// Counts only the queued buffers already played. That is how many alSourceUnqueueBuffers may take
// back for refilling; asking for more fails with AL_INVALID_VALUE.
constexpr ALenum AL_BUFFERS_PROCESSED = 0x1016;
// Reference distance, rolloff and maximum distance feed the distance model chosen with
// alDistanceModel: within the reference distance the gain is not reduced, and the rolloff factor
// sets how fast it falls beyond it.
constexpr ALenum AL_REFERENCE_DISTANCE = 0x1020;
constexpr ALenum AL_ROLLOFF_FACTOR = 0x1021;
constexpr ALenum AL_CONE_OUTER_GAIN = 0x1022;
constexpr ALenum AL_MAX_DISTANCE = 0x1023;
// The play position in bytes from the start of the data. For 16-bit stereo, 4 bytes make one
// frame, so 17,640 bytes is 0.1 s at 44.1 kHz.
constexpr ALenum AL_BYTE_OFFSET = 0x1026;
// Bytes per frame: MONO8 1, MONO16 2, STEREO8 2, STEREO16 4. alBufferData's size must be a whole
// number of frames. In OpenAL, 8-bit samples are unsigned and 16-bit samples are signed.
constexpr ALenum AL_FORMAT_MONO8 = 0x1100;
constexpr ALenum AL_FORMAT_MONO16 = 0x1101;
// Stereo buffers are played without 3D positioning; only mono sources are placed by position and
// distance.
constexpr ALenum AL_FORMAT_STEREO8 = 0x1102;
constexpr ALenum AL_FORMAT_STEREO16 = 0x1103;
// Error codes from alGetError. One error is held until it is read, and reading clears it, so a
// check after a call can see an error left by an earlier call.
constexpr ALenum AL_INVALID_NAME = 0xA001;
constexpr ALenum AL_INVALID_ENUM = 0xA002;
constexpr ALenum AL_INVALID_VALUE = 0xA003;
// Raised, for example, when a call needs a current context and none is set.
constexpr ALenum AL_INVALID_OPERATION = 0xA004;
constexpr ALenum AL_OUT_OF_MEMORY = 0xA005;
// String queries through alGetString. The returned pointers belong to the library and must not be
// freed.
constexpr ALenum AL_VENDOR = 0xB001;
constexpr ALenum AL_VERSION = 0xB002;
constexpr ALenum AL_RENDERER = 0xB003;
// A single string of extension names separated by spaces; test one name with alIsExtensionPresent
// rather than searching the text.
constexpr ALenum AL_EXTENSIONS = 0xB004;

// ALC values live in their own numbering: 0x1001 is ALC_MINOR_VERSION here but AL_CONE_INNER_ANGLE
// in the core calls, so a value's meaning depends on which call receives it. The version numbers
// are read with alcGetIntegerv.
constexpr ALCenum ALC_MAJOR_VERSION = 0x1000;
constexpr ALCenum ALC_MINOR_VERSION = 0x1001;
// With a null device, alcGetString gives the name that alcOpenDevice(nullptr) would open.
constexpr ALCenum ALC_DEFAULT_DEVICE_SPECIFIER = 0x1004;
// With a null device, alcGetString gives a list rather than one name: names ended by a null
// character each, with an extra null after the last. With an open device it gives that device's
// own name.
constexpr ALCenum ALC_DEVICE_SPECIFIER = 0x1005;
// A space-separated list, as with AL_EXTENSIONS, but for the device. The effect entry points in
// QEL_EFX_ENTRIES belong to an extension reported here.
constexpr ALCenum ALC_EXTENSIONS = 0x1006;
// These two values belong to the all-devices enumeration extension. Check it with
// alcIsExtensionPresent before use; the list they return uses the same null-separated layout as
// ALC_DEVICE_SPECIFIER.
constexpr ALCenum ALC_DEFAULT_ALL_DEVICES_SPECIFIER = 0x1012;
constexpr ALCenum ALC_ALL_DEVICES_SPECIFIER = 0x1013;

// The context entry points, fetched from the library by name: X(result, name, parameters).
#define QEL_ALC_ENTRIES(X)                                                                         \
    X(void*, alcGetProcAddress, (ALCdevice*, const ALCchar*))                                      \
    X(ALCcontext*, alcCreateContext, (ALCdevice*, const ALCint*))                                  \
    X(ALCboolean, alcMakeContextCurrent, (ALCcontext*))                                            \
    X(void, alcProcessContext, (ALCcontext*))                                                      \
    X(void, alcSuspendContext, (ALCcontext*))                                                      \
    X(void, alcDestroyContext, (ALCcontext*))                                                      \
    X(ALCcontext*, alcGetCurrentContext, ())                                                       \
    X(ALCdevice*, alcGetContextsDevice, (ALCcontext*))                                             \
    X(ALCdevice*, alcOpenDevice, (const ALCchar*))                                                 \
    X(ALCboolean, alcCloseDevice, (ALCdevice*))                                                    \
    X(ALCenum, alcGetError, (ALCdevice*))                                                          \
    X(ALCboolean, alcIsExtensionPresent, (ALCdevice*, const ALCchar*))                             \
    X(ALCenum, alcGetEnumValue, (ALCdevice*, const ALCchar*))                                      \
    X(const ALCchar*, alcGetString, (ALCdevice*, ALCenum))                                         \
    X(void, alcGetIntegerv, (ALCdevice*, ALCenum, ALCsizei, ALCint*))                              \
    X(ALCdevice*, alcCaptureOpenDevice, (const ALCchar*, ALCuint, ALCenum, ALCsizei))              \
    X(ALCboolean, alcCaptureCloseDevice, (ALCdevice*))                                             \
    X(void, alcCaptureStart, (ALCdevice*))                                                         \
    X(void, alcCaptureStop, (ALCdevice*))                                                          \
    X(void, alcCaptureSamples, (ALCdevice*, ALCvoid*, ALCsizei))

// The core entry points after "alGetProcAddress", in the order of the 1.1 API: state, queries,
// errors and extensions, listener, sources, buffers, then the global Doppler and distance calls.
#define QEL_AL_ENTRIES(X)                                                                          \
    X(void, alEnable, (ALenum))                                                                    \
    X(void, alDisable, (ALenum))                                                                   \
    X(ALboolean, alIsEnabled, (ALenum))                                                            \
    X(const ALchar*, alGetString, (ALenum))                                                        \
    X(void, alGetBooleanv, (ALenum, ALboolean*))                                                   \
    X(void, alGetIntegerv, (ALenum, ALint*))                                                       \
    X(void, alGetFloatv, (ALenum, ALfloat*))                                                       \
    X(void, alGetDoublev, (ALenum, ALdouble*))                                                     \
    X(ALboolean, alGetBoolean, (ALenum))                                                           \
    X(ALint, alGetInteger, (ALenum))                                                               \
    X(ALfloat, alGetFloat, (ALenum))                                                               \
    X(ALdouble, alGetDouble, (ALenum))                                                             \
    X(ALenum, alGetError, ())                                                                      \
    X(ALboolean, alIsExtensionPresent, (const ALchar*))                                            \
    X(ALenum, alGetEnumValue, (const ALchar*))                                                     \
    X(void, alListenerf, (ALenum, ALfloat))                                                        \
    X(void, alListener3f, (ALenum, ALfloat, ALfloat, ALfloat))                                     \
    X(void, alListenerfv, (ALenum, const ALfloat*))                                                \
    X(void, alListeneri, (ALenum, ALint))                                                          \
    X(void, alListener3i, (ALenum, ALint, ALint, ALint))                                           \
    X(void, alListeneriv, (ALenum, const ALint*))                                                  \
    X(void, alGetListenerf, (ALenum, ALfloat*))                                                    \
    X(void, alGetListener3f, (ALenum, ALfloat*, ALfloat*, ALfloat*))                               \
    X(void, alGetListenerfv, (ALenum, ALfloat*))                                                   \
    X(void, alGetListeneri, (ALenum, ALint*))                                                      \
    X(void, alGetListener3i, (ALenum, ALint*, ALint*, ALint*))                                     \
    X(void, alGetListeneriv, (ALenum, ALint*))                                                     \
    X(void, alGenSources, (ALsizei, ALuint*))                                                      \
    X(void, alDeleteSources, (ALsizei, const ALuint*))                                             \
    X(ALboolean, alIsSource, (ALuint))                                                             \
    X(void, alSourcef, (ALuint, ALenum, ALfloat))                                                  \
    X(void, alSource3f, (ALuint, ALenum, ALfloat, ALfloat, ALfloat))                               \
    X(void, alSourcefv, (ALuint, ALenum, const ALfloat*))                                          \
    X(void, alSourcei, (ALuint, ALenum, ALint))                                                    \
    X(void, alSource3i, (ALuint, ALenum, ALint, ALint, ALint))                                     \
    X(void, alSourceiv, (ALuint, ALenum, const ALint*))                                            \
    X(void, alGetSourcef, (ALuint, ALenum, ALfloat*))                                              \
    X(void, alGetSource3f, (ALuint, ALenum, ALfloat*, ALfloat*, ALfloat*))                         \
    X(void, alGetSourcefv, (ALuint, ALenum, ALfloat*))                                             \
    X(void, alGetSourcei, (ALuint, ALenum, ALint*))                                                \
    X(void, alGetSource3i, (ALuint, ALenum, ALint*, ALint*, ALint*))                               \
    X(void, alGetSourceiv, (ALuint, ALenum, ALint*))                                               \
    X(void, alSourcePlayv, (ALsizei, const ALuint*))                                               \
    X(void, alSourceStopv, (ALsizei, const ALuint*))                                               \
    X(void, alSourceRewindv, (ALsizei, const ALuint*))                                             \
    X(void, alSourcePausev, (ALsizei, const ALuint*))                                              \
    X(void, alSourcePlay, (ALuint))                                                                \
    X(void, alSourceStop, (ALuint))                                                                \
    X(void, alSourceRewind, (ALuint))                                                              \
    X(void, alSourcePause, (ALuint))                                                               \
    X(void, alSourceQueueBuffers, (ALuint, ALsizei, const ALuint*))                                \
    X(void, alSourceUnqueueBuffers, (ALuint, ALsizei, ALuint*))                                    \
    X(void, alGenBuffers, (ALsizei, ALuint*))                                                      \
    X(void, alDeleteBuffers, (ALsizei, const ALuint*))                                             \
    X(ALboolean, alIsBuffer, (ALuint))                                                             \
    X(void, alBufferData, (ALuint, ALenum, const ALvoid*, ALsizei, ALsizei))                       \
    X(void, alBufferf, (ALuint, ALenum, ALfloat))                                                  \
    X(void, alBuffer3f, (ALuint, ALenum, ALfloat, ALfloat, ALfloat))                               \
    X(void, alBufferfv, (ALuint, ALenum, const ALfloat*))                                          \
    X(void, alBufferi, (ALuint, ALenum, ALint))                                                    \
    X(void, alBuffer3i, (ALuint, ALenum, ALint, ALint, ALint))                                     \
    X(void, alBufferiv, (ALuint, ALenum, const ALint*))                                            \
    X(void, alGetBufferf, (ALuint, ALenum, ALfloat*))                                              \
    X(void, alGetBuffer3f, (ALuint, ALenum, ALfloat*, ALfloat*, ALfloat*))                         \
    X(void, alGetBufferfv, (ALuint, ALenum, ALfloat*))                                             \
    X(void, alGetBufferi, (ALuint, ALenum, ALint*))                                                \
    X(void, alGetBuffer3i, (ALuint, ALenum, ALint*, ALint*, ALint*))                               \
    X(void, alGetBufferiv, (ALuint, ALenum, ALint*))                                               \
    X(void, alDopplerFactor, (ALfloat))                                                            \
    X(void, alDopplerVelocity, (ALfloat))                                                          \
    X(void, alSpeedOfSound, (ALfloat))                                                             \
    X(void, alDistanceModel, (ALenum))

// The effect extension's entry points: X(name). Loaded and reported only; nothing calls them.
#define QEL_EFX_ENTRIES(X)                                                                         \
    X(alGenEffects) X(alDeleteEffects) X(alIsEffect) X(alEffecti) X(alEffectiv) X(alEffectf)       \
    X(alEffectfv) X(alGetEffecti) X(alGetEffectiv) X(alGetEffectf) X(alGetEffectfv)                \
    X(alGenFilters) X(alDeleteFilters) X(alIsFilter) X(alFilteri) X(alFilteriv) X(alFilterf)       \
    X(alFilterfv) X(alGetFilteri) X(alGetFilteriv) X(alGetFilterf) X(alGetFilterfv)                \
    X(alGenAuxiliaryEffectSlots) X(alDeleteAuxiliaryEffectSlots) X(alIsAuxiliaryEffectSlot)        \
    X(alAuxiliaryEffectSloti) X(alAuxiliaryEffectSlotiv) X(alAuxiliaryEffectSlotf)                 \
    X(alAuxiliaryEffectSlotfv) X(alGetAuxiliaryEffectSloti) X(alGetAuxiliaryEffectSlotiv)          \
    X(alGetAuxiliaryEffectSlotf) X(alGetAuxiliaryEffectSlotfv)

}  // namespace qel

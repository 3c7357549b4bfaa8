#pragma once
// The OpenAL binding: the library loaded at run time, its entry points in four global tables, one
// output device with one context current for the whole run, the start-up information dump, AL
// error texts and two format helpers.
//
// Loading, initialising, closing and the dump run on the main thread while no sound object
// exists. The tables are then read without a lock by the main thread and the audio players'
// workers; every caller tests an entry for presence before it calls it (all are null while
// nothing is loaded).
//
// Device names and the library's texts cross as UTF-8, the library's own 8-bit text.
#include "Source/OpenALEE/OpenALTypes.h"

namespace qel {

struct ALCTable {
#define QEL_AL_DECLARE_ENTRY(result, name, parameters) result(*name) parameters = nullptr;
    QEL_ALC_ENTRIES(QEL_AL_DECLARE_ENTRY)
};

struct ALTable {
    void* (*alGetProcAddress)(const ALchar*) = nullptr;
    QEL_AL_ENTRIES(QEL_AL_DECLARE_ENTRY)
#undef QEL_AL_DECLARE_ENTRY
};

struct EFXTable {
#define QEL_EFX_DECLARE_ENTRY(name) void* name = nullptr;
    QEL_EFX_ENTRIES(QEL_EFX_DECLARE_ENTRY)
#undef QEL_EFX_DECLARE_ENTRY
};

// The buffer-storage extension: its two entry points and five enumeration values.
struct XRAMTable {
    ALboolean (*EAXSetBufferMode)(ALsizei, const ALuint*, ALint) = nullptr;
    ALenum (*EAXGetBufferMode)(ALuint, ALint*) = nullptr;
    ALenum AL_EAX_RAM_SIZE = 0;
    ALenum AL_EAX_RAM_FREE = 0;
    ALenum AL_STORAGE_AUTOMATIC = 0;
    ALenum AL_STORAGE_HARDWARE = 0;
    ALenum AL_STORAGE_ACCESSIBLE = 0;
};

extern ALCTable ALC;
extern ALTable AL;
extern EFXTable EFX;
extern XRAMTable XRAM;

// Loads the library, closing any earlier binding first, and fills the context table, whose
// twenty entries must all be present. Without a name the system's OpenAL ("libopenal.so.1") is
// taken from the system library folder, else from the Plug-Ins folder; "OpenAL32.dll" and
// "wrap_oal.dll" stand for it too. Any other name is a file name looked up in the same two
// folders; a name with a folder part is refused (a library is never taken from the current
// folder). False with the three failure lines when nothing could be loaded.
bool LoadOpenAL(const char16_t* library_name);
// Loads the library when none is loaded, logs the device list, opens the named device (UTF-8;
// null or empty: the default one, and a named one that fails falls back to it), makes its context
// current and fills the other tables. A library without "alGetProcAddress" fails. Any failure
// closes the binding and returns false.
bool InitOpenAL(const char16_t* library_name, const char* device_name);
// Releases context, device and library and clears all four tables; safe when nothing is loaded.
void CloseOpenAL();
// Writes the information dump to the log; nothing when "alGetString" is not loaded.
void PutOpenALInfo();

// The device names as zero-terminated texts ending with an empty one, and the default device;
// null without the enumeration extensions or without a library. They point into the library.
const char* GetOpenALDeviceList();
const char* GetOpenALDefaultDevice();
// Logs every device of the list with its context version.
void PutOpenALDeviceList();
// The name of the opened device (empty while none is open).
const char* GetOpenALDeviceName();
bool IsEFXSupported();
bool IsXRAMSupported();

// How many sources can exist at once, at most 256; 0 without OpenAL.
int GetMaxSourceCount();

// Reads and clears the AL error of the current context: null when there was none, else its text
// (after an error line naming file and line). The text lives in a buffer of the calling thread
// until that thread's next check. The error state is the context's, shared by all threads: a
// check reports only the errors of its own calls when it runs inside an OpenALScope.
const char16_t* CheckOpenALError(const char* source_file, int line);

// OpenAL keeps one error state for the context, shared by the main thread and every player's
// worker. Every AL call of the sound classes runs inside a scope: the scopes of all threads are
// serialised by one recursive lock, and the outermost scope of a thread starts with no pending
// error and leaves none behind, so that a check inside a scope sees only the errors its own calls
// made. A scope is held for a few AL calls at a time, never while waiting for a thread or a
// player's lock.
class OpenALScope {
public:
    OpenALScope();
    ~OpenALScope();
    OpenALScope(const OpenALScope&) = delete;
    OpenALScope& operator=(const OpenALScope&) = delete;
};
#define QEL_CHECK_AL_ERROR() ::qel::CheckOpenALError(__FILE__, __LINE__)

// Bytes of one sample frame: 1, 2 or 4 for the four PCM formats, 0 for any other.
int GetAudioFrameSize(int format);
// Frequency x frame size; 0 for another format.
int GetAudioBytesPerSecond(int format, int frequency);
// Seconds of that many bytes; 0 when bytes or frequency is 0 or the format is another.
double GetAudioTime(int bytes, int format, int frequency);

}  // namespace qel

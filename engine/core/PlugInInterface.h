#pragma once
// The binary interface shared by the engine and every plug-in library: the exports of the plug-in
// handshake and the operation tables of each kind. Plain C types only, so that plug-ins build
// without the engine. Table sizes are always taken with sizeof. bool results are one byte.
#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define QEL_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define QEL_PLUGIN_EXPORT extern "C"
#endif

// ---- handshake exports ------------------------------------------------------------------------
// Every plug-in library exports, as extern "C" with default visibility:
//   "GetPlugInVersion"   (required)  uint32_t GetPlugInVersion();
//   "GetPlugInIntro"     (required)  const char16_t* GetPlugInIntro();  points into the library
//   "GetPlugInInterface" (optional)  bool GetPlugInInterface(int32_t version, void* table);
//                                    fills the caller's zeroed table for a version it supports
//   "SetPlugInInterface" (optional)  void SetPlugInInterface(by_name, by_slot);
//   "InitPlugIn"         (optional)  int32_t InitPlugIn();  called after loading, result ignored
//   "ClosePlugIn"        (optional)  void ClosePlugIn();    called before unloading
namespace qel {

using GetPlugInVersionFunction = uint32_t (*)();
using GetPlugInIntroFunction = const char16_t* (*)();
using GetPlugInInterfaceFunction = bool (*)(int32_t version, void* table);
// Host services a plug-in receives through "SetPlugInInterface": another plug-in's table by
// its name (loading it), or the table of the plug-in held in slot 1 to 4 (slot 1: the log).
using GetPlugInInterfaceByNameFunction = bool (*)(const char16_t* name, int32_t version, void* table);
using GetPlugInInterfaceBySlotFunction = bool (*)(int32_t slot, int32_t version, void* table);
using SetPlugInInterfaceFunction = void (*)(GetPlugInInterfaceByNameFunction by_name,
                                            GetPlugInInterfaceBySlotFunction by_slot);
using InitPlugInFunction = int32_t (*)();
using ClosePlugInFunction = void (*)();
// An entry of a table that the engine never calls.
using UnusedPlugInEntry = void (*)();

}  // namespace qel

// ---- log (plug-in slot 1) ---------------------------------------------------------------------

// The log's operation table. Texts are terminated UTF-16 unless a length is given; 8-bit texts
// come with their code page. A length of -1 means up to the terminator.
#define QEL_LOG_INTERFACE_VERSION 2

struct LogPlugInInterface {
    bool (*Open)(const char16_t* folder, const char16_t* name, int code_page, bool show_errors);
    void (*Close)();
    void (*WriteNewLine)();
    void (*WriteW)(const char16_t* text, int length);
    void (*WriteLineW)(const char16_t* text);
    void (*WriteA)(int code_page, const char* text, int length);
    void (*WriteLineA)(int code_page, const char* text);
    void (*ShowMessageW)(const char16_t* text);
    void (*ShowMessageA)(int code_page, const char* text);
    void (*WriteErrorW)(const char16_t* text);
    void (*WriteErrorA)(int code_page, const char* text);
};

// ---- compression ("Compress.<Method>") --------------------------------------------------------
// Interface version 3. Every entry returns the number of bytes written to its destination; 0 or
// less is a failure. An entry never writes past the capacity or size it is given.
namespace qel {

constexpr int32_t kCompressInterfaceVersion = 3;

struct CompressPlugInInterface {
    int32_t (*Compress)(const void* source, int32_t source_size, void* destination,
                        int32_t destination_capacity, uint32_t option);
    // Succeeds only when it produces exactly destination_size bytes.
    int32_t (*Decompress)(const void* source, int32_t source_size, void* destination,
                          int32_t destination_size);
    UnusedPlugInEntry unused[6];
    // Pixels are width * height * channels bytes.
    int32_t (*CompressImage)(void* destination, int32_t destination_capacity, const void* pixels,
                             int32_t width, int32_t height, int32_t channels, uint32_t option);
    int32_t (*DecompressImage)(void* pixels, const void* source, int32_t source_size, int32_t width,
                               int32_t height, int32_t channels);
};
static_assert(sizeof(CompressPlugInInterface) == 10 * sizeof(UnusedPlugInEntry));

}  // namespace qel

// ---- audio decoders ("Audio.<Name>") ----------------------------------------------------------
// Interface version 2. Formats are OpenAL's AL_FORMAT_MONO8/MONO16/STEREO8/STEREO16 values.
namespace qel {

constexpr int32_t kAudioInterfaceVersion = 2;

struct AudioPlugInInterface {
    // Decodes a whole sound; the PCM memory belongs to the plug-in until Clear. Result ignored.
    int32_t (*Load)(const void* data, int32_t size, int32_t* format, void** pcm, int32_t* pcm_size,
                    int32_t* frequency, uint8_t* loop);
    void (*Clear)(int32_t format, void* pcm, int32_t pcm_size, int32_t frequency);
    // A stream over the caller's memory, which stays valid until Close; null on failure.
    void* (*Open)(const void* data, int32_t size, int32_t* format, int32_t* frequency,
                  double* length_seconds);
    void (*Close)(void* handle);
    // The next PCM bytes, at most size; 0 at the end. Handles may be used from different threads.
    int32_t (*Read)(void* handle, void* buffer, int32_t size);
    void (*Restart)(void* handle);
};
static_assert(sizeof(AudioPlugInInterface) == 6 * sizeof(UnusedPlugInEntry));

// Why a decoder refused a file: an optional export "SetAudioRefusalReport", void (report,
// context), which the engine calls once, when it loads the decoder. From then on each Load or
// Open that refuses its file calls report(context, why) on the calling thread before it returns,
// why being a text that lasts for the call.
using AudioRefusalReport = void (*)(void* context, const char16_t* why);
using SetAudioRefusalReportFunction = void (*)(AudioRefusalReport report, void* context);

}  // namespace qel

// ---- input ("Keyboard.<Name>") ----------------------------------------------------------------
// Interface version 2.
namespace qel {

constexpr int32_t kKeyboardInterfaceVersion = 2;

// A key or joystick button code forwarded to the current input receiver; its result comes back.
using InputCallback = bool (*)(int32_t code);

struct InputPlugInInterface {
    bool (*Init)(void* instance, void* window, InputCallback key_down, InputCallback key_press,
                 InputCallback key_up, InputCallback joystick_down, InputCallback joystick_press,
                 InputCallback joystick_up);
    void (*Close)();
    void (*Update)();
    UnusedPlugInEntry unused[2];
    void (*SetParam)(int32_t value);
    void (*Activate)(bool active);
};
static_assert(sizeof(InputPlugInInterface) == 7 * sizeof(UnusedPlugInEntry));

}  // namespace qel

// ---- start-up plug-in ("Vantor") --------------------------------------------------------------
// Interface version 2: one entry, called once at start-up with the application's data block
// (its folder record begins 992 bytes in) and a flag byte; its result is ignored.
namespace qel {

constexpr int32_t kVantorInterfaceVersion = 2;

struct VantorPlugInInterface {
    void (*Start)(void* data_block, uint8_t flag);
};
static_assert(sizeof(VantorPlugInInterface) == 1 * sizeof(UnusedPlugInEntry));

}  // namespace qel

// ---- movie decoder ("Cinevra") ----------------------------------------------------------------
// Interface version 2. A movie handle is the opaque pointer that OpenMovie returns; every entry
// accepts a null handle. The plug-in reads a movie only through the three stream callbacks, each
// called with the user data given to OpenMovie, hands out the planes of a frame from records of its
// own (valid until the next UpdateMovie or CloseMovie) and writes RGB or BGR frames into a buffer
// that the caller owns. A handle is driven by one thread at a time; the plug-in takes no locks.
namespace qel {

constexpr int32_t kMovieInterfaceVersion = 2;

}  // namespace qel

// Goes back to the start of the stream; only ever called with position 0. The result is ignored.
using MovieSeekCallback = int32_t (*)(void* user, int32_t position);
// True when no more bytes can be read.
using MovieEndTestCallback = bool (*)(void* user);
// Fills buffer with the next bytes of the stream, at most size, and gives the count. A result of 0
// or less, or one above size, ends the stream.
using MovieReadCallback = int32_t (*)(void* user, void* buffer, int32_t size);

// One plane of a Y'CbCr frame, top row first, rows stride bytes apart; GetMovieFrameYUV gives three
// in a row (Y', Cb, Cr). 4:2:0 chroma planes have half the luma plane's width and height.
struct MoviePlane {
    int32_t width;
    int32_t height;
    int32_t stride;
    uint8_t* data;
};

struct MoviePlugInInterface {
    // A new handle, or null only when memory runs out. A handle of a stream without playable video
    // reports 0 x 0 and ends at once.
    void* (*OpenMovie)(void* user, MovieSeekCallback seek, MovieEndTestCallback end_test,
                       MovieReadCallback read);
    // The picture's width and height and the whole frame rate; false, and zeros, without video.
    bool (*GetMovieInfo)(void* movie, int32_t* width, int32_t* height, int32_t* frame_rate);
    // Bytes asked for per read (65536 until set), kept within what the plug-in allows.
    void (*SetMovieReadSize)(void* movie, int32_t size);
    // Decodes up to the frame due now; the seconds that frame may stay, or -1 at the end.
    double (*UpdateMovie)(void* movie);
    // The current frame as width x height pixels of 3 bytes, width x 3 bytes a row, into a buffer
    // of at least that size. Nothing is written before the first frame or without video.
    void (*GetMovieFrameRGB)(void* movie, void* buffer);
    void (*GetMovieFrameBGR)(void* movie, void* buffer);
    // The three planes of the current frame with the picture's origin inside them; null before the
    // first frame or without video.
    const MoviePlane* (*GetMovieFrameYUV)(void* movie, int32_t* picture_x, int32_t* picture_y);
    // True once UpdateMovie has met the end of the stream (and for a stream without video).
    bool (*IsMovieEnd)(void* movie);
    // Releases the movie; the handle is invalid afterwards.
    void (*CloseMovie)(void* movie);
};
static_assert(sizeof(MoviePlugInInterface) == 9 * sizeof(qel::UnusedPlugInEntry));

// "SetMovieClock", exported beside the table: gives one movie the clock it plays by, seconds from
// any zero, read once per UpdateMovie; a null clock goes back to the plug-in's own steady clock.
// A movie's time starts at 0 with its first UpdateMovie and carries on across a change of clock.
using MovieClockFunction = double (*)(void* user);
using SetMovieClockFunction = void (*)(void* movie, MovieClockFunction clock, void* user);

// The movie plug-in "Cinevra": Ogg Theora movies decoded through libogg and libtheora, frame by
// frame on the movie's own clock, handed out as Y'CbCr planes or converted to RGB or BGR. Video
// only; a movie's sound is a file of its own that the host plays.
#include <new>

#include "engine/core/PlugInInterface.h"
#include "plugins/cinevra/TheoraDecoder.h"
#include "plugins/cinevra/YUVConvert.h"

namespace {

using cinevra::TheoraDecoder;

// The plane records handed to the host are libtheora's own.
static_assert(sizeof(MoviePlane) == sizeof(th_img_plane));
static_assert(offsetof(MoviePlane, width) == offsetof(th_img_plane, width));
static_assert(offsetof(MoviePlane, height) == offsetof(th_img_plane, height));
static_assert(offsetof(MoviePlane, stride) == offsetof(th_img_plane, stride));
static_assert(offsetof(MoviePlane, data) == offsetof(th_img_plane, data));

TheoraDecoder* AsDecoder(void* movie) { return static_cast<TheoraDecoder*>(movie); }

void* OpenMovie(void* user, MovieSeekCallback seek, MovieEndTestCallback end_test, MovieReadCallback read) {
    auto* decoder = new (std::nothrow) TheoraDecoder(user, seek, end_test, read);
    if (decoder != nullptr) decoder->Open();
    return decoder;
}

bool GetMovieInfo(void* movie, int32_t* width, int32_t* height, int32_t* frame_rate) {
    return movie != nullptr && AsDecoder(movie)->GetInfo(width, height, frame_rate);
}

void SetMovieReadSize(void* movie, int32_t size) {
    if (movie != nullptr) AsDecoder(movie)->SetReadSize(size);
}

double UpdateMovie(void* movie) { return movie != nullptr ? AsDecoder(movie)->Update() : -1; }

void GetMovieFrameRGB(void* movie, void* buffer) {
    if (movie != nullptr) AsDecoder(movie)->GetFrameRGB(static_cast<uint8_t*>(buffer));
}

void GetMovieFrameBGR(void* movie, void* buffer) {
    if (movie != nullptr) AsDecoder(movie)->GetFrameBGR(static_cast<uint8_t*>(buffer));
}

const MoviePlane* GetMovieFrameYUV(void* movie, int32_t* picture_x, int32_t* picture_y) {
    if (movie == nullptr) return nullptr;
    return reinterpret_cast<const MoviePlane*>(AsDecoder(movie)->GetPlanes(picture_x, picture_y));
}

bool IsMovieEnd(void* movie) { return movie == nullptr || AsDecoder(movie)->IsEnd(); }

void CloseMovie(void* movie) { delete AsDecoder(movie); }

}  // namespace

QEL_PLUGIN_EXPORT uint32_t GetPlugInVersion() { return 2; }

QEL_PLUGIN_EXPORT const char16_t* GetPlugInIntro() {
    return u"Theora影片解码器(LibTheora 1.0,LibOGG 1.1.4,LibVorbis 1.2.3,MMX,2009-07-31)";
}

QEL_PLUGIN_EXPORT bool GetPlugInInterface(int32_t version, void* table) {
    if (version != qel::kMovieInterfaceVersion || table == nullptr) return false;
    *static_cast<MoviePlugInInterface*>(table) = MoviePlugInInterface{
        OpenMovie,        GetMovieInfo,     SetMovieReadSize, UpdateMovie, GetMovieFrameRGB,
        GetMovieFrameBGR, GetMovieFrameYUV, IsMovieEnd,       CloseMovie,
    };
    return true;
}

QEL_PLUGIN_EXPORT int32_t InitPlugIn() {
    cinevra::InitYUVTables();
    return 1;
}

QEL_PLUGIN_EXPORT void SetMovieClock(void* movie, MovieClockFunction clock, void* user) {
    if (movie != nullptr) AsDecoder(movie)->SetClock(clock, user);
}

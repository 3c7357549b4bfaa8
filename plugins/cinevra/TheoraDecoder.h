#pragma once
// The decoder behind one movie handle: pulls the movie's bytes through the host's read callback
// into libogg, finds the Theora stream among the Ogg streams, decodes its headers, and on each
// Update decodes up to the frame due at the movie's present time.
//
// Movies are untrusted: every libogg and libtheora result is checked, a stream whose sizes, frame
// rate or layout the plug-in cannot show counts as holding no video (0 x 0, Update -1), and a read
// that fails or brings more than asked ends the stream. One thread drives a decoder at a time.
#include <cstdint>

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include "engine/core/PlugInInterface.h"

namespace cinevra {

// The largest frame side the plug-in decodes.
constexpr int32_t kMaxFrameSide = 8192;
constexpr int32_t kDefaultReadSize = 65536;
constexpr int32_t kMaxReadSize = 4 * 1024 * 1024;

class TheoraDecoder {
public:
    TheoraDecoder(void* user_data, MovieSeekCallback seek_callback, MovieEndTestCallback end_test_callback,
                  MovieReadCallback read_callback);
    ~TheoraDecoder();
    TheoraDecoder(const TheoraDecoder&) = delete;
    TheoraDecoder& operator=(const TheoraDecoder&) = delete;

    // Goes back to the start of the stream and reads the headers.
    void Open();
    // Seconds until the current frame is due, or -1 at the end (at once without video).
    double Update();

    bool HasVideo() const { return decoder != nullptr; }
    bool IsEnd() const { return !playing; }
    // The picture's size and the whole frame rate; false, and zeros, without video.
    bool GetInfo(int32_t* out_width, int32_t* out_height, int32_t* out_frame_rate) const;
    void SetReadSize(int32_t size);
    void SetClock(MovieClockFunction function, void* user);

    // The current frame's planes and the picture origin in them; null before the first frame.
    const th_img_plane* GetPlanes(int32_t* picture_x, int32_t* picture_y);
    // Writes the current frame, width x height x 3 bytes; nothing before the first frame.
    void GetFrameRGB(uint8_t* buffer);
    void GetFrameBGR(uint8_t* buffer);

private:
    void Clear();
    // Bytes brought by one read; 0 ends the stream for good.
    int ReadData();
    void QueuePage();
    // Queues every page the synchroniser holds.
    void QueuePages();
    bool ReadFirstPages();
    bool ReadRemainingHeaders();
    bool MakeDecoder();
    bool IsPlayable() const;
    // The movie's present time in seconds; 0 at the first reading.
    double GetMovieTime();

    ogg_sync_state sync{};
    ogg_page page{};
    ogg_stream_state stream{};
    th_info info{};
    th_comment comment{};
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    ogg_packet packet{};
    th_ycbcr_buffer planes{};

    void* user = nullptr;
    MovieSeekCallback seek = nullptr;
    MovieEndTestCallback end_test = nullptr;
    MovieReadCallback read = nullptr;

    int headers = 0;          // Theora headers decoded; 0: no Theora stream
    bool has_stream = false;  // stream, info and comment are initialised
    bool stream_ended = false;
    bool has_frame = false;
    ogg_int64_t frame_granule = -1;
    double frame_time = 0;  // end time of the newest frame
    double start_time = 0;  // movie time at which playback time 0 lies
    double elapsed = 0;     // playback time at the current Update
    int32_t read_size = kDefaultReadSize;
    bool opened = false;
    bool playing = false;

    MovieClockFunction clock = nullptr;
    void* clock_user = nullptr;
    bool rebase = true;  // the next reading fixes the clock's base
    double clock_base = 0;
    double movie_time = 0;
};

}  // namespace cinevra

#include "plugins/cinevra/TheoraDecoder.h"

#include <chrono>
#include <climits>

#include "plugins/cinevra/YUVConvert.h"

namespace cinevra {

namespace {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TheoraDecoder::TheoraDecoder(void* user_data, MovieSeekCallback seek_callback,
                             MovieEndTestCallback end_test_callback, MovieReadCallback read_callback)
    : user(user_data), seek(seek_callback), end_test(end_test_callback), read(read_callback) {}

TheoraDecoder::~TheoraDecoder() {
    if (opened) Clear();
}

void TheoraDecoder::Clear() {
    if (has_stream) ogg_stream_clear(&stream);
    if (decoder != nullptr) th_decode_free(decoder);
    if (setup != nullptr) th_setup_free(setup);
    th_info_clear(&info);
    th_comment_clear(&comment);
    ogg_sync_clear(&sync);
    decoder = nullptr;
    setup = nullptr;
    has_stream = false;
    has_frame = false;
    headers = 0;
    playing = false;
    opened = false;
}

// ---- reading --------------------------------------------------------------------------------

int TheoraDecoder::ReadData() {
    if (stream_ended || user == nullptr || read == nullptr) {
        stream_ended = true;
        return 0;
    }
    char* buffer = ogg_sync_buffer(&sync, read_size);
    if (buffer == nullptr) {
        stream_ended = true;
        return 0;
    }
    const int32_t count = read(user, buffer, read_size);
    // A failed read, or one that claims more than the buffer took, ends the stream: the bytes
    // cannot be trusted, and a read that brings nothing would otherwise be asked again for ever.
    if (count <= 0 || count > read_size || ogg_sync_wrote(&sync, count) != 0) {
        stream_ended = true;
        return 0;
    }
    return count;
}

void TheoraDecoder::QueuePage() {
    // A page of another stream is refused by the Theora stream and so dropped.
    if (has_stream) ogg_stream_pagein(&stream, &page);
}

void TheoraDecoder::QueuePages() {
    for (int result; (result = ogg_sync_pageout(&sync, &page)) != 0;) {
        if (result > 0) QueuePage();
    }
}

// ---- headers ----------------------------------------------------------------------------------

void TheoraDecoder::Open() {
    // Clear leaves no stream, decoder, setup, headers or frame, as a new decoder starts.
    if (opened) Clear();
    if (seek != nullptr) seek(user, 0);
    start_time = 0;
    frame_granule = -1;
    frame_time = 0;
    stream_ended = false;
    ogg_sync_init(&sync);
    th_comment_init(&comment);
    th_info_init(&info);
    if (ReadFirstPages() && ReadRemainingHeaders()) MakeDecoder();
    QueuePages();
    opened = true;
    // Without a decoder there is nothing to play: the movie has ended before it began.
    playing = HasVideo();
}

bool TheoraDecoder::ReadFirstPages() {
    // Every beginning-of-stream page is tried as the start of the Theora stream; the first page of
    // another kind ends them. Other streams of the file (sound, for example) are ignored.
    for (;;) {
        if (ReadData() == 0) return has_stream;
        for (int result; (result = ogg_sync_pageout(&sync, &page)) != 0;) {
            if (result < 0) continue;
            if (!ogg_page_bos(&page)) {
                QueuePage();
                return has_stream;
            }
            ogg_stream_state test;
            if (ogg_stream_init(&test, ogg_page_serialno(&page)) != 0) continue;
            ogg_packet first;
            if (!has_stream && ogg_stream_pagein(&test, &page) == 0 && ogg_stream_packetout(&test, &first) == 1 &&
                th_decode_headerin(&info, &comment, &setup, &first) > 0) {
                stream = test;
                has_stream = true;
                headers = 1;
            } else {
                ogg_stream_clear(&test);
            }
        }
    }
}

bool TheoraDecoder::ReadRemainingHeaders() {
    if (!has_stream) return false;
    while (headers < 3) {
        for (int result; headers < 3 && (result = ogg_stream_packetout(&stream, &packet)) != 0;) {
            // A gap among the headers, or a header that does not decode, leaves no video.
            if (result < 0 || th_decode_headerin(&info, &comment, &setup, &packet) <= 0) return false;
            ++headers;
        }
        if (headers == 3) break;
        const int result = ogg_sync_pageout(&sync, &page);
        if (result > 0) {
            QueuePage();
        } else if (result == 0 && ReadData() == 0) {
            return false;
        }
    }
    return true;
}

bool TheoraDecoder::IsPlayable() const {
    const int64_t frame_width = info.frame_width;
    const int64_t frame_height = info.frame_height;
    const int64_t picture_width = info.pic_width;
    const int64_t picture_height = info.pic_height;
    if (frame_width <= 0 || frame_height <= 0 || frame_width > kMaxFrameSide || frame_height > kMaxFrameSide)
        return false;
    if (picture_width <= 0 || picture_height <= 0 || info.pic_x + picture_width > frame_width ||
        info.pic_y + picture_height > frame_height)
        return false;
    if (picture_width * picture_height * 3 > INT_MAX) return false;
    if (info.fps_numerator == 0 || info.fps_denominator == 0) return false;
    // The one layout the conversion knows.
    return info.pixel_fmt == TH_PF_420;
}

bool TheoraDecoder::MakeDecoder() {
    if (headers < 3 || !IsPlayable()) return false;
    decoder = th_decode_alloc(&info, setup);
    if (decoder == nullptr) return false;
    // Post-processing is off: it costs time the frame timing needs.
    int pp_level = 0;
    th_decode_ctl(decoder, TH_DECCTL_SET_PPLEVEL, &pp_level, sizeof pp_level);
    return true;
}

// ---- playback -----------------------------------------------------------------------------

double TheoraDecoder::GetMovieTime() {
    const double now = clock != nullptr ? clock(clock_user) : SteadySeconds();
    // The base is taken so that the movie's time goes on from where it was: 0 at the first reading,
    // and unbroken when the clock is replaced.
    if (rebase) {
        clock_base = now - movie_time;
        rebase = false;
    }
    movie_time = now - clock_base;
    return movie_time;
}

void TheoraDecoder::SetClock(MovieClockFunction function, void* function_user) {
    clock = function;
    clock_user = function_user;
    rebase = true;
}

double TheoraDecoder::Update() {
    if (decoder == nullptr || !playing) return -1;
    const double now = GetMovieTime();
    elapsed = now - start_time;
    for (;;) {
        for (int result; (result = ogg_stream_packetout(&stream, &packet)) != 0;) {
            // A gap in the stream: the packets after it decode as far as they can.
            if (result < 0) continue;
            if (packet.granulepos >= 0) {
                // A stream whose first frame carries granule 0 counts its playback time from it.
                if (packet.granulepos == 0) start_time = now;
                ogg_int64_t granule = packet.granulepos;
                th_decode_ctl(decoder, TH_DECCTL_SET_GRANPOS, &granule, sizeof granule);
            }
            // Every packet is decoded, late ones too: a frame left out would spoil every frame
            // built on it up to the next key frame. A repeated frame keeps the picture for its
            // time, once there is a picture.
            const int decoded = th_decode_packetin(decoder, &packet, &frame_granule);
            if (decoded == TH_DUPFRAME ? !has_frame : decoded != 0) continue;
            has_frame = true;
            frame_time = th_granule_time(decoder, frame_granule);
            if (elapsed <= frame_time) return frame_time - elapsed;
        }
        if (stream_ended || (end_test != nullptr && end_test(user))) {
            playing = false;
            return -1;
        }
        ReadData();
        QueuePages();
    }
}

// ---- information and frames --------------------------------------------------------------------

bool TheoraDecoder::GetInfo(int32_t* out_width, int32_t* out_height, int32_t* out_frame_rate) const {
    int32_t width = 0, height = 0, frame_rate = 0;
    if (HasVideo()) {
        width = static_cast<int32_t>(info.pic_width);
        height = static_cast<int32_t>(info.pic_height);
        const uint32_t rate = info.fps_numerator / info.fps_denominator;
        frame_rate = rate > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rate);
    }
    if (out_width != nullptr) *out_width = width;
    if (out_height != nullptr) *out_height = height;
    if (out_frame_rate != nullptr) *out_frame_rate = frame_rate;
    return HasVideo();
}

void TheoraDecoder::SetReadSize(int32_t size) {
    read_size = size < 1 ? 1 : size > kMaxReadSize ? kMaxReadSize : size;
}

const th_img_plane* TheoraDecoder::GetPlanes(int32_t* picture_x, int32_t* picture_y) {
    if (decoder == nullptr || !has_frame || th_decode_ycbcr_out(decoder, planes) != 0) return nullptr;
    if (picture_x != nullptr) *picture_x = static_cast<int32_t>(info.pic_x);
    if (picture_y != nullptr) *picture_y = static_cast<int32_t>(info.pic_y);
    return planes;
}

void TheoraDecoder::GetFrameRGB(uint8_t* buffer) {
    int32_t x = 0, y = 0;
    if (buffer == nullptr) return;
    if (const th_img_plane* frame = GetPlanes(&x, &y))
        ConvertYUV420ToRGB(frame, x, y, static_cast<int>(info.pic_width), static_cast<int>(info.pic_height), buffer);
}

void TheoraDecoder::GetFrameBGR(uint8_t* buffer) {
    int32_t x = 0, y = 0;
    if (buffer == nullptr) return;
    if (const th_img_plane* frame = GetPlanes(&x, &y))
        ConvertYUV420ToBGR(frame, x, y, static_cast<int>(info.pic_width), static_cast<int>(info.pic_height), buffer);
}

}  // namespace cinevra

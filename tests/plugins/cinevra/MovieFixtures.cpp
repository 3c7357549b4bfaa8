/*
 * Builds Ogg Theora movies from a recipe, decodes them straight through libtheora, turns decoded
 * pictures into RGB or BGR reference bytes, and serves movie bytes to stream callbacks.
 * EncodeMovie drives gen::TheoraEncoder through two gen::OggWriter objects that append to the same
 * output vector, so the pages of the two serials interleave in the order they are flushed.
 * DecodeMovie hands libogg every byte at once and locks onto the first beginning-of-stream page
 * whose packets libtheora accepts as headers; ReferenceFrames feeds each decoded frame to
 * ConvertReference. MemoryStream's static callbacks take the stream object as their user pointer
 * and count reads and end tests on it.
 */
#include "MovieFixtures.h"

#include <algorithm>
#include <cstring>

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <theora/theoraenc.h>


namespace cinevra_test {

namespace {

// Two distinct serials keep the pages of the Theora stream and the other stream apart in the
// shared output.
constexpr int kTheoraSerial = 0x7E0A;
constexpr int kOtherSerial = 0x50D1;

// A few pages of a stream that is not Theora.
void PutOtherStream(gen::OggWriter& stream, bool first) {
    Bytes data = {0x01, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 2, 0x44, 0xAC, 0, 0};
    // Pages after the first carry 300 filler bytes instead of the first packet.
    if (!first) data.assign(300, 0x5A);
    stream.Packet(data, first, first ? 0 : 1000, first ? 0 : 1);
    // Flushing at once puts this page exactly where it is called for among the Theora pages.
    stream.Flush();
}

void FillFrame(const MovieRecipe& recipe, gen::FramePlanes& planes, int frame) {
    for (int p = 0; p < 3; ++p) {
        for (int y = 0; y < planes.Height(p); ++y) {
            uint8_t* row = planes.Row(p, y);
            for (int x = 0; x < planes.Width(p); ++x) {
                // A recipe's source function wins for every plane; otherwise the plane index picks
                // the Source function, always at that plane's own coordinates.
                row[x] = recipe.source            ? recipe.source(p, frame, x, y)
                         : p == 0               ? SourceY(frame, x, y)
                         : p == 1               ? SourceCb(frame, x, y)
                                                : SourceCr(frame, x, y);
            }
        }
    }
}

uint8_t Clamp(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

MovieRecipe SizedMovie(int width, int height, int frames, int quality) {
    MovieRecipe recipe;
    recipe.picture_width = width;
    recipe.picture_height = height;
    recipe.frames = frames;
    recipe.quality = quality;
    return recipe;
}

// The ranges stay inside studio range: Y' 16..235, Cb and Cr 64..191; at frame 0, x 1, y 1, Y' is
// 16 + 5 = 21.
uint8_t SourceY(int frame, int x, int y) { return static_cast<uint8_t>(16 + (x * 3 + y * 2 + frame * 7) % 220); }
uint8_t SourceCb(int frame, int x, int y) { return static_cast<uint8_t>(64 + (x * 5 + y + frame * 3) % 128); }
uint8_t SourceCr(int frame, int x, int y) { return static_cast<uint8_t>(64 + (x + y * 4 + frame * 5) % 128); }

Bytes EncodeMovie(const MovieRecipe& recipe) {
    gen::TheoraEncoder encoder(recipe);
    // A failed encoder gives no bytes, which DecodeMovie reads as zero frames.
    if (!encoder.Ready()) return {};

    Bytes out;
    gen::OggWriter other(kOtherSerial, out);
    // With no_theora this first page is followed by one more and the function returns without any
    // Theora page.
    if (recipe.other_stream_first || recipe.no_theora) PutOtherStream(other, true);
    if (recipe.no_theora) {
        PutOtherStream(other, false);
        return out;
    }

    std::vector<Bytes> headers = encoder.Headers();
    // Patching happens before paging, so damaged headers reach the bytes as given.
    if (recipe.patch_headers) recipe.patch_headers(headers);

    gen::OggWriter stream(kTheoraSerial, out);
    // The identification header goes alone on the first page; every stream's first page comes
    // before any other page.
    stream.Packet(headers[0], true, 0, 0);
    stream.Flush();
    // The comment and setup headers are flushed together after the identification page, numbered 1
    // and 2 at granule 0.
    for (size_t i = 1; i < headers.size(); ++i) stream.Packet(headers[i], false, 0, int64_t(i));
    stream.Flush();
    // The other stream's second page lands after the Theora headers and before the first frame.
    if (recipe.other_stream_first) PutOtherStream(other, false);

    gen::FramePlanes planes(encoder.FrameWidth(), encoder.FrameHeight());
    for (int frame = 0; frame < recipe.frames; ++frame) {
        // A frame absent from repeats is repeated 0 times.
        auto repeat = recipe.repeats.find(frame);
        FillFrame(recipe, planes, frame);
        // One frame a page, so that every packet carries its granule position.
        encoder.AddFrame(planes.Buffer(), frame + 1 == recipe.frames, repeat != recipe.repeats.end() ? repeat->second : 0,
                         [&stream](ogg_packet& packet) {
                             stream.Packet(packet);
                             stream.Flush();
                         });
    }
    stream.Flush();
    return out;
}

void SetInfoField(Bytes& header, InfoField field, uint32_t value) {
    // Writes big-endian: the loop fills from the last byte backwards, shifting v down 8 bits each
    // step, so put(22, 4, 30) writes 0, 0, 0, 30.
    auto put = [&header](size_t offset, int bytes, uint32_t v) {
        for (int i = bytes - 1; i >= 0; --i, v >>= 8) header[offset + size_t(i)] = uint8_t(v);
    };
    switch (field) {
        case InfoField::FrameWidthInBlocks: put(10, 2, value); break;
        case InfoField::FrameHeightInBlocks: put(12, 2, value); break;
        case InfoField::FpsNumerator: put(22, 4, value); break;
        case InfoField::FpsDenominator: put(26, 4, value); break;
        // Bits 4 and 3 of the header's last byte.
        case InfoField::PixelFormat: header[41] = uint8_t((header[41] & ~0x18) | ((value & 3) << 3)); break;
    }
}

int DecodeMovie(const Bytes& movie, const std::function<void(const th_img_plane*, const th_info&)>& frame) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The whole movie goes into one sync buffer, so the page loop sees every page without further
    // reads.
    char* buffer = ogg_sync_buffer(&sync, long(movie.size()));
    if (!movie.empty()) std::memcpy(buffer, movie.data(), movie.size());
    ogg_sync_wrote(&sync, long(movie.size()));
    th_info info;
    th_comment comment;
    th_info_init(&info);
    th_comment_init(&comment);
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    ogg_stream_state stream;
    bool found = false;
    int headers = 0, frames = 0;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) > 0) {
        if (!found) {
            // Pages before a beginning-of-stream page are skipped.
            if (!ogg_page_bos(&page)) continue;
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            found = true;
        }
        // Pages of other serials fail pagein and are skipped.
        if (ogg_stream_pagein(&stream, &page) != 0) continue;
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) > 0) {
            if (headers < 3) {
                // A result of 0 (a data packet) or a negative one (an error) before three headers
                // means this stream is not a usable Theora stream.
                if (th_decode_headerin(&info, &comment, &setup, &packet) <= 0) {
                    // Not this stream: try the next one that begins.
                    ogg_stream_clear(&stream);
                    found = false;
                    // The rest of that page's packets are dropped along with the stream.
                    break;
                }
                if (++headers == 3) decoder = th_decode_alloc(&info, setup);
                continue;
            }
            ogg_int64_t granule = 0;
            int result = th_decode_packetin(decoder, &packet, &granule);
            // TH_DUPFRAME (a zero-byte repeat packet) still hands out the previous picture again;
            // other failures are skipped uncounted.
            if (result != 0 && result != TH_DUPFRAME) continue;
            th_ycbcr_buffer planes;
            th_decode_ycbcr_out(decoder, planes);
            if (frame) frame(planes, info);
            ++frames;
        }
    }
    if (found) ogg_stream_clear(&stream);
    if (decoder != nullptr) th_decode_free(decoder);
    th_setup_free(setup);
    th_info_clear(&info);
    th_comment_clear(&comment);
    ogg_sync_clear(&sync);
    return frames;
}

// Integer studio-range equations; each chroma sample covers a 2 x 2 block, found from the
// picture-offset coordinates, so an origin of 3 reads chroma column 1.
Bytes ConvertReference(const th_img_plane* planes, int picture_x, int picture_y, int width, int height, bool bgr) {
    Bytes out(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int ly = picture_y + y, lx = picture_x + x;
            int luma = planes[0].data[ly * planes[0].stride + lx];
            int cb = planes[1].data[(ly / 2) * planes[1].stride + lx / 2] - 128;
            int cr = planes[2].data[(ly / 2) * planes[2].stride + lx / 2] - 128;
            // The luma term is truncated while the chroma terms are rounded by +128: Y' 235 with
            // neutral chroma gives 298 * 219 >> 8 = 254 for every channel.
            int term = (298 * (luma - 16)) >> 8;
            uint8_t r = Clamp(term + ((409 * cr + 128) >> 8));
            uint8_t g = Clamp(term - ((208 * cr + 128) >> 8) - ((100 * cb + 128) >> 8));
            uint8_t b = Clamp(term + ((516 * cb + 128) >> 8));
            uint8_t* pixel = &out[(size_t(y) * size_t(width) + size_t(x)) * 3];
            pixel[0] = bgr ? b : r;
            pixel[1] = g;
            pixel[2] = bgr ? r : b;
        }
    }
    return out;
}

std::vector<Bytes> ReferenceFrames(const Bytes& movie) {
    std::vector<Bytes> frames;
    DecodeMovie(movie, [&frames](const th_img_plane* planes, const th_info& info) {
        // The picture offset and size come from the stream's info, and pixels come out in RGB
        // order.
        frames.push_back(ConvertReference(planes, int(info.pic_x), int(info.pic_y), int(info.pic_width),
                                          int(info.pic_height)));
    });
    return frames;
}

int32_t MemoryStream::Seek(void* user, int32_t position) {
    // Any position is accepted; Read clamps a position past the end to zero bytes.
    static_cast<MemoryStream*>(user)->position = size_t(position);
    return 0;
}

bool MemoryStream::IsEnd(void* user) {
    auto* stream = static_cast<MemoryStream*>(user);
    // Every call counts, so the guard ends a loop that keeps asking.
    if (++stream->end_tests > stream->end_test_guard) return true;
    bool failing = stream->reads_before_failure >= 0 && stream->reads >= stream->reads_before_failure;
    // Once reads are failing, "more" is reported until the guard trips.
    return !failing && stream->position >= stream->bytes->size();
}

int32_t MemoryStream::Read(void* user, void* buffer, int32_t size) {
    auto* stream = static_cast<MemoryStream*>(user);
    stream->largest_request = std::max(stream->largest_request, size);
    // The index is the count before this read, so a reads_before_failure of 0 fails the very first
    // read.
    const int index = stream->reads++;
    if (stream->reads_before_failure >= 0 && index >= stream->reads_before_failure)
        return stream->failure_above_size ? size + 1 : stream->read_failure;
    // Bytes left after the position, or 0 when the position is at or beyond the end.
    size_t count = std::min(size_t(size), stream->bytes->size() - std::min(stream->position, stream->bytes->size()));
    if (count > 0) std::memcpy(buffer, stream->bytes->data() + stream->position, count);
    stream->position += count;
    return int32_t(count);
}

}  // namespace cinevra_test

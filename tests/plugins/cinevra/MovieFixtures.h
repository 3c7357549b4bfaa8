#pragma once
// Movies made in code for the movie plug-in's tests, the frame dump tool's tests and the
// benchmarks: Ogg Theora bytes from libtheora's encoder and libogg, the same movie decoded
// straight through libtheora, a plain per-pixel BT.601 conversion to check the plug-in against,
// and an in-memory stream behind the plug-in's three stream callbacks.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <theora/codec.h>

#include "engine/core/PlugInInterface.h"
#include "tools/genlib/TheoraEncoder.h"

namespace cinevra_test {

using Bytes = std::vector<uint8_t>;

// The encoder's settings (picture and frame size, offset, frame rate, quality, key frames), and:
struct MovieRecipe : gen::TheoraSettings {
    int frames = 10;
    // Frame index to the number of times it repeats right after it (as zero-byte packets).
    std::map<int, int> repeats;
    // A stream of another kind whose first page comes before the Theora stream's, and one more of
    // its pages after the Theora headers.
    bool other_stream_first = false;
    // No Theora stream at all: only the other stream's pages.
    bool no_theora = false;
    // The samples of the frames (plane 0 Y', 1 Cb, 2 Cr, at that plane's coordinates); empty: the
    // Source functions below.
    std::function<uint8_t(int plane, int frame, int x, int y)> source;
    // Changes the three header packets before they go into pages.
    std::function<void(std::vector<Bytes>& headers)> patch_headers;
};

// A movie of that picture size and length at that quality, the rest as MovieRecipe has it.
MovieRecipe SizedMovie(int width, int height, int frames, int quality = 40);

// The source samples of a frame at full-resolution (Y') or chroma-plane (Cb, Cr) coordinates.
uint8_t SourceY(int frame, int x, int y);
uint8_t SourceCb(int frame, int x, int y);
uint8_t SourceCr(int frame, int x, int y);

// The movie's bytes: Ogg pages of one Theora stream (and others as asked).
Bytes EncodeMovie(const MovieRecipe& recipe);

// Fields of the Theora identification header (the first header packet), big-endian in it.
enum class InfoField { FrameWidthInBlocks, FrameHeightInBlocks, FpsNumerator, FpsDenominator, PixelFormat };
void SetInfoField(Bytes& info_header, InfoField field, uint32_t value);

// Decodes every frame of a movie straight through libtheora, handing each frame's planes and the
// stream's information to frame; the number of frames. Repeated frames are handed out again.
int DecodeMovie(const Bytes& movie, const std::function<void(const th_img_plane* planes, const th_info& info)>& frame);

// The picture of planes as RGB (or BGR) by the studio-range equations, pixel by pixel.
Bytes ConvertReference(const th_img_plane* planes, int picture_x, int picture_y, int width, int height,
                       bool bgr = false);
// Every frame of a movie, decoded and converted as above.
std::vector<Bytes> ReferenceFrames(const Bytes& movie);

// A stream over bytes in memory, for the plug-in's callbacks. Reads may be made to fail.
struct MemoryStream {
    const Bytes* bytes = nullptr;
    size_t position = 0;
    int reads = 0;
    int32_t largest_request = 0;
    int end_tests = 0;
    // After this many reads, every read gives read_failure (and the end test says "more" until
    // the guard below): a stream that misbehaves.
    int reads_before_failure = -1;
    int32_t read_failure = 0;
    bool failure_above_size = false;  // the failing read claims one byte more than asked
    // The end test says "no more" after this many calls even when bytes remain, so that a fault
    // that keeps asking fails the test instead of hanging it.
    int end_test_guard = 1 << 30;

    static int32_t Seek(void* user, int32_t position);
    static bool IsEnd(void* user);
    static int32_t Read(void* user, void* buffer, int32_t size);
};

}  // namespace cinevra_test

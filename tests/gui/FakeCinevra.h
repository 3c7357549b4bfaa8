#pragma once
// A stand-in for the movie plug-in "Cinevra", built as "Cinevra.DLL" into a test Plug-Ins folder
// of its own, for the cases the real plug-in cannot show: refusals, impossible sizes, damaged
// plane records, slow frame reads, flat frames of chosen colours, and a check that no two calls
// on one handle overlap. Steered by its export "SetFakeMovie" before a movie is opened; its
// counters are read through "GetFakeMovieStats".
#include <atomic>
#include <cstdint>

namespace fake_cinevra {

// How the plane records of GetMovieFrameYUV are damaged.
enum class PlaneDamage : int32_t {
    None = 0,
    StrideBelowWidth,
    PictureOutside,
    ChromaNotHalf,
    NullData,
    ChangesLater,  // the luma stride grows from the second frame on
    NegativeStride,
};

constexpr int kMaxColours = 8;

struct Config {
    bool refuse_interface = false;
    bool info_fails = false;
    int32_t width = 64;
    int32_t height = 32;
    int32_t frame_rate = 30;
    int32_t picture_x = 0;
    int32_t picture_y = 0;
    int32_t stride_extra = 0;   // luma bytes beyond the plane's width (chroma gets half)
    int32_t frames = 3;         // frames before the end
    double frame_seconds = 0;   // what UpdateMovie returns for each frame
    int32_t fetch_delay_ms = 0; // a frame read holds this long
    int32_t hold_reads_from = 0; // reads from this one on (1: the first) wait for ReleaseReads
    int32_t update_pause_us = 0; // pause between writing the planes of a new frame
    PlaneDamage damage = PlaneDamage::None;
    // Flat frames: frame i has colour i modulo colour_count, as Y', Cb, Cr.
    int32_t colour_count = 1;
    uint8_t colours[kMaxColours][3] = {{128, 128, 128}};
};

struct Stats {
    std::atomic<int32_t> overlaps{0};  // calls that met another call in progress
    std::atomic<int32_t> opens{0};
    std::atomic<int32_t> closes{0};
    std::atomic<int32_t> updates{0};
    std::atomic<int32_t> frame_reads{0};
    std::atomic<int32_t> inits{0};
    std::atomic<int32_t> held_reads{0};       // frame reads waiting for the release now
    std::atomic<bool> reads_released{false};  // set to let held reads, and every later one, go on
};

using SetFakeMovieFunction = void (*)(const Config* config);
using GetFakeMovieStatsFunction = Stats* (*)();

// The RGB colour the fake converts a Y'CbCr sample to (studio range, BT.601), as the real
// plug-in and the fragment program do.
inline void ToRGB(const uint8_t ycc[3], uint8_t rgb[3]) {
    double y = 1.1643 * (ycc[0] / 255.0 - 0.0625);
    double u = ycc[1] / 255.0 - 0.5;
    double v = ycc[2] / 255.0 - 0.5;
    double c[3] = {y + 1.5958 * v, y - 0.39173 * u - 0.81290 * v, y + 2.017 * u};
    for (int i = 0; i < 3; ++i) {
        double value = c[i] * 255.0 + 0.5;
        rgb[i] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
    }
}

}  // namespace fake_cinevra

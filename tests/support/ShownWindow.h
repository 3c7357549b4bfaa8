#pragma once
// What a window shows of the test context's back buffer when frames are shown as the main loop
// shows them: a swap shows the whole back buffer and leaves it undefined (here: filled with
// magenta), a part shown alone shows that part and leaves the back buffer as it is. The picture
// is RGB bytes, top row first. Header-only; needs the suite's OpenGL context.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/StillFrames.h"
#include "support/GLContext.h"

namespace qel::test {

class ShownWindow {
public:
    ShownWindow(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height * 3, 0) {}

    void Show(int left, int top, int width, int height) {
        const std::vector<uint8_t> rgba = ReadCanvasRGBA(left, top, width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    pixels_[(size_t(top + y) * width_ + size_t(left + x)) * 3 + c] = rgba[(size_t(y) * width + x) * 4 + c];
    }
    void Swap() {
        Show(0, 0, width_, height_);
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (scissor) glEnable(GL_SCISSOR_TEST);
    }
    std::function<void()> SwapFunction() {
        return [this] { Swap(); };
    }
    StillFrames::ShowPart PartFunction() {
        return [this](const ClipRect& part) { Show(part.left, part.top, part.width, part.height); };
    }
    // The same two through the test window on the screen, as the program shows its frames.
    static std::function<void()> ScreenSwapFunction() {
        return [host = GetTestWindow()] { host->SwapBuffers(); };
    }
    StillFrames::ShowPart ScreenPartFunction() const {
        return [host = GetTestWindow(), height = height_](const ClipRect& part) {
            host->ShowPart(part.left, height - (part.top + part.height), part.width, part.height);
        };
    }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

    // Empty when the pictures are the same; otherwise how many pixels differ, the box around them
    // and the first of them.
    static std::string Difference(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& got, int width) {
        if (expected == got) return {};
        if (expected.size() != got.size()) return "pictures of different sizes";
        size_t first = expected.size();
        int min_x = 1 << 30, min_y = 1 << 30, max_x = -1, max_y = -1, count = 0;
        for (size_t k = 0; k < expected.size(); k += 3) {
            if (std::equal(expected.begin() + k, expected.begin() + k + 3, got.begin() + k)) continue;
            first = std::min(first, k);
            const int p = int(k / 3), x = p % width, y = p / width;
            min_x = std::min(min_x, x), max_x = std::max(max_x, x), min_y = std::min(min_y, y), max_y = std::max(max_y, y);
            ++count;
        }
        auto colour = [first](const std::vector<uint8_t>& pixels) {
            return std::to_string(pixels[first]) + "," + std::to_string(pixels[first + 1]) + "," +
                   std::to_string(pixels[first + 2]);
        };
        return std::to_string(count) + " pixels differ in " + std::to_string(min_x) + "," + std::to_string(min_y) +
               " - " + std::to_string(max_x) + "," + std::to_string(max_y) + "; expected " + colour(expected) +
               " got " + colour(got);
    }

    // A failure for each frame of got that differs from the same frame of expected, naming the
    // frame and how it went; the number of such frames.
    static int CountDifferingFrames(const std::vector<std::vector<uint8_t>>& expected,
                                    const std::vector<std::vector<uint8_t>>& got, int width,
                                    const std::vector<StillFrames::Outcome>& outcomes) {
        int differing = 0;
        for (size_t frame = 0; frame < expected.size() && frame < got.size(); ++frame) {
            const std::string difference = Difference(expected[frame], got[frame], width);
            if (difference.empty()) continue;
            ++differing;
            ADD_FAILURE() << "frame " << frame << " (outcome "
                          << (frame < outcomes.size() ? int(outcomes[frame]) : -1) << "): " << difference;
        }
        return differing;
    }

    // A picture as hashes of kTile x kTile pixel tiles (colour bytes only), rows of tiles top
    // first, so that long scenes keep little and a difference can still be placed.
    static constexpr int kTile = 32;
    using Tiles = std::vector<uint64_t>;
    static Tiles TileHashes(const std::vector<uint8_t>& rgb, int width, int height) {
        const int across = (width + kTile - 1) / kTile, down = (height + kTile - 1) / kTile;
        Tiles tiles(size_t(across) * down, 14695981039346656037ull);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint64_t& hash = tiles[size_t(y / kTile) * across + size_t(x / kTile)];
                for (int c = 0; c < 3; ++c) hash = (hash ^ rgb[(size_t(y) * width + x) * 3 + c]) * 1099511628211ull;
            }
        return tiles;
    }
    // A failure for each frame of got whose tiles differ from the same frame of expected, naming
    // the frame, how it went and the box around the differing tiles (the first ten); the number
    // of such frames.
    static int CountDifferingTiles(const std::vector<Tiles>& expected, const std::vector<Tiles>& got, int width,
                                   const std::vector<StillFrames::Outcome>& outcomes) {
        const int across = (width + kTile - 1) / kTile;
        int differing = 0;
        for (size_t frame = 0; frame < std::min(expected.size(), got.size()); ++frame) {
            if (expected[frame] == got[frame]) continue;
            int min_x = 1 << 30, min_y = 1 << 30, max_x = -1, max_y = -1;
            for (size_t t = 0; t < expected[frame].size() && t < got[frame].size(); ++t) {
                if (expected[frame][t] == got[frame][t]) continue;
                const int x = int(t) % across * kTile, y = int(t) / across * kTile;
                min_x = std::min(min_x, x), max_x = std::max(max_x, x + kTile - 1);
                min_y = std::min(min_y, y), max_y = std::max(max_y, y + kTile - 1);
            }
            if (++differing <= 10)
                ADD_FAILURE() << "frame " << frame << " (outcome "
                              << (frame < outcomes.size() ? int(outcomes[frame]) : -1) << "): pixels differ within "
                              << min_x << "," << min_y << " - " << max_x << "," << max_y;
        }
        return differing;
    }

private:
    int width_, height_;
    std::vector<uint8_t> pixels_;
};

}  // namespace qel::test

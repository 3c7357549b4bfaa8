#pragma once
// qel::FrameCache: a kept picture of the window, drawn once into a framebuffer object and copied
// to the back buffer in later frames, so that a still screen whose only moving parts are small
// need not draw its still layers again every frame. The picture has the window's size, colour
// (8 bits a channel) and a depth and stencil buffer, so drawing into it gives the pixels drawing
// into the window gives. Without framebuffer objects (or with one the driver cannot complete)
// Begin fails and the caller draws as usual. Main thread only, with the context current.
#include <GL/glew.h>

#include <cstdint>

namespace qel {

class FrameCache {
public:
    FrameCache() = default;
    // Frees the framebuffer object and its buffers (the context must still be current).
    ~FrameCache();
    FrameCache(const FrameCache&) = delete;
    FrameCache& operator=(const FrameCache&) = delete;

    // Directs drawing into the kept picture, made (or remade at a new size) as needed; false,
    // with the window's framebuffer still bound, when it cannot be had.
    bool Begin(std::int32_t width, std::int32_t height);
    // Directs drawing back into the window's framebuffer.
    void End();
    // Copies the kept picture into the window's back buffer, pixel for pixel; the scissor test is
    // off afterwards.
    void Present();
    // Frees the framebuffer object and its buffers.
    void Release();

    bool IsMade() const { return framebuffer_ != 0; }
    // Whether it is made at this size.
    bool IsMadeAt(std::int32_t width, std::int32_t height) const {
        return framebuffer_ != 0 && width == width_ && height == height_;
    }

private:
    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
    GLuint depth_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    bool failed_ = false;  // the driver refused once: not tried again
};

// qel::FramePart: a kept part of the window's back buffer (colour only), put back later in the
// same place, so that what moving parts drew over it can be undone without drawing the rest
// again. Without framebuffer objects Keep fails. Main thread only, with the context current.
class FramePart {
public:
    FramePart() = default;
    // Frees the framebuffer object (the context must still be current).
    ~FramePart();
    FramePart(const FramePart&) = delete;
    FramePart& operator=(const FramePart&) = delete;

    // Keeps the part x, y, width x height of the back buffer (window pixels, rows counted from
    // the bottom as OpenGL counts them); false when it cannot be kept. The scissor test is off
    // afterwards.
    bool Keep(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // Puts the kept part back where it was taken from; the scissor test is off afterwards.
    void Restore();
    // Whether this part is kept.
    bool Holds(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) const {
        return kept_ && x == x_ && y == y_ && width == width_ && height == height_;
    }
    void Release();

private:
    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
    std::int32_t x_ = 0, y_ = 0, width_ = 0, height_ = 0;  // the part kept
    std::int32_t made_width_ = 0, made_height_ = 0;        // the size of the buffer made
    bool kept_ = false;
    bool failed_ = false;
};

}  // namespace qel

/*
 * Keeps window pictures in framebuffer objects. FrameCache holds a whole-window copy with colour,
 * depth and stencil; drawing goes into it between Begin and End, and Present blits it to the back
 * buffer. FramePart copies a colour-only rectangle out of the back buffer with Keep and blits it
 * back with Restore. Both make their buffers lazily through MakeFramebuffer and move pixels
 * through CopyColour. Once a check or a framebuffer fails, failed_ stays set and later Begin or
 * Keep calls return false at once; Release does not clear it.
 */
#include "engine/graphics/FrameCache.h"

#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/RenderState.h"

namespace qel {

namespace {

// The capability flag alone is not taken as enough: the generate and blit entry points must be
// loaded as well.
bool CanHaveFramebuffers() {
    return OpenGLCaps.fbo && glGenFramebuffers != nullptr && glBlitFramebuffer != nullptr;
}

// A framebuffer object of width x height with an RGBA8 colour buffer, and a depth and stencil
// buffer when depth is given; the window's framebuffer stays bound. False, with nothing left
// made, when the driver cannot complete it.
bool MakeFramebuffer(std::int32_t width, std::int32_t height, GLuint* framebuffer, GLuint* colour, GLuint* depth) {
    glGenFramebuffers(1, framebuffer);
    glGenRenderbuffers(1, colour);
    glBindRenderbuffer(GL_RENDERBUFFER, *colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    if (depth != nullptr) {
        glGenRenderbuffers(1, depth);
        glBindRenderbuffer(GL_RENDERBUFFER, *depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    }
    // The renderbuffer binding and, below, the framebuffer binding both end at 0, whatever was
    // bound before the call.
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, *framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, *colour);
    if (depth != nullptr) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, *depth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // On failure every object generated is deleted and the handles zeroed, so the caller's fields
    // read as not made.
    if (status == GL_FRAMEBUFFER_COMPLETE) return true;
    LogInfo(u"画面缓存不可用: %d", int32_t(status));
    glDeleteFramebuffers(1, framebuffer);
    glDeleteRenderbuffers(1, colour);
    if (depth != nullptr) glDeleteRenderbuffers(1, depth);
    *framebuffer = *colour = 0;
    if (depth != nullptr) *depth = 0;
    return false;
}

// Copies a rectangle of colour from one framebuffer to another (0: the window's), pixel for
// pixel. Blits are clipped by the scissor: it goes off, and the render-state cache is told.
void CopyColour(GLuint from, std::int32_t from_x, std::int32_t from_y, GLuint to, std::int32_t to_x, std::int32_t to_y,
                std::int32_t width, std::int32_t height) {
    // The scissor test clips blits as it clips drawing, so a rectangle left over from earlier
    // drawing could cut the copy short. Clearing the cached flag keeps the render-state cache from
    // skipping the next enable.
    glDisable(GL_SCISSOR_TEST);
    RenderState.scissor = false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(from_x, from_y, from_x + width, from_y + height, to_x, to_y, to_x + width, to_y + height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Binding GL_FRAMEBUFFER resets both the read and the draw binding to the window's.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace

FrameCache::~FrameCache() { Release(); }

void FrameCache::Release() {
    if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
    if (colour_ != 0) glDeleteRenderbuffers(1, &colour_);
    if (depth_ != 0) glDeleteRenderbuffers(1, &depth_);
    framebuffer_ = colour_ = depth_ = 0;
    width_ = height_ = 0;
}

bool FrameCache::Begin(std::int32_t width, std::int32_t height) {
    // A size of 0 or less fails without setting failed_, so a later call with a real size still
    // tries.
    if (failed_ || width <= 0 || height <= 0) return false;
    if (!CanHaveFramebuffers()) {
        failed_ = true;
        return false;
    }
    // Only a change of size remakes the picture: 800x600 twice reuses it, while 800x600 then
    // 1024x768 frees it and makes a new one.
    if (framebuffer_ != 0 && (width != width_ || height != height_)) Release();
    if (framebuffer_ == 0) {
        if (!MakeFramebuffer(width, height, &framebuffer_, &colour_, &depth_)) {
            failed_ = true;
            return false;
        }
        width_ = width;
        height_ = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

void FrameCache::End() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

void FrameCache::Present() {
    if (framebuffer_ != 0) CopyColour(framebuffer_, 0, 0, 0, 0, 0, width_, height_);
}

FramePart::~FramePart() { Release(); }

void FramePart::Release() {
    if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
    if (colour_ != 0) glDeleteRenderbuffers(1, &colour_);
    framebuffer_ = colour_ = 0;
    made_width_ = made_height_ = 0;
    kept_ = false;
}

bool FramePart::Keep(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    // Cleared first so that a failed Keep leaves Restore doing nothing rather than putting back an
    // older part.
    kept_ = false;
    if (failed_ || width <= 0 || height <= 0) return false;
    if (!CanHaveFramebuffers()) {
        failed_ = true;
        return false;
    }
    // The buffer is only remade to grow. After a 100x50 buffer, an 80x40 part reuses it from its
    // corner at 0, 0, while a 120x50 part remakes it at 120x50.
    if (framebuffer_ != 0 && (width > made_width_ || height > made_height_)) Release();
    if (framebuffer_ == 0) {
        if (!MakeFramebuffer(width, height, &framebuffer_, &colour_, nullptr)) {
            failed_ = true;
            return false;
        }
        made_width_ = width;
        made_height_ = height;
    }
    CopyColour(0, x, y, framebuffer_, 0, 0, width, height);
    x_ = x, y_ = y, width_ = width, height_ = height;
    kept_ = true;
    return true;
}

void FramePart::Restore() {
    if (kept_) CopyColour(framebuffer_, 0, 0, 0, x_, y_, width_, height_);
}

}  // namespace qel

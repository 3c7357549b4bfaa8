#include "engine/graphics/FrameCache.h"

#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/RenderState.h"

namespace qel {

namespace {

// Blits are clipped by the scissor: it goes off, and the render-state cache is told.
void ScissorOff() {
    glDisable(GL_SCISSOR_TEST);
    RenderState.scissor = false;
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
    if (failed_ || width <= 0 || height <= 0) return false;
    if (!OpenGLCaps.fbo || glGenFramebuffers == nullptr || glBlitFramebuffer == nullptr) {
        failed_ = true;
        return false;
    }
    if (framebuffer_ != 0 && (width != width_ || height != height_)) Release();
    if (framebuffer_ == 0) {
        glGenFramebuffers(1, &framebuffer_);
        glGenRenderbuffers(1, &colour_);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            LogInfo(u"画面缓存不可用: %d", int32_t(status));
            Release();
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

void FrameCache::Present() { PresentPart(0, 0, width_, height_); }

void FrameCache::PresentPart(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    if (framebuffer_ == 0) return;
    ScissorOff();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(x, y, x + width, y + height, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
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
    kept_ = false;
    if (failed_ || width <= 0 || height <= 0) return false;
    if (!OpenGLCaps.fbo || glGenFramebuffers == nullptr || glBlitFramebuffer == nullptr) {
        failed_ = true;
        return false;
    }
    if (framebuffer_ != 0 && (width > made_width_ || height > made_height_)) Release();
    if (framebuffer_ == 0) {
        glGenFramebuffers(1, &framebuffer_);
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            LogInfo(u"画面缓存不可用: %d", int32_t(status));
            Release();
            failed_ = true;
            return false;
        }
        made_width_ = width;
        made_height_ = height;
    }
    ScissorOff();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    glBlitFramebuffer(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    x_ = x, y_ = y, width_ = width, height_ = height;
    kept_ = true;
    return true;
}

void FramePart::Restore() {
    if (!kept_) return;
    ScissorOff();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, x_, y_, x_ + width_, y_ + height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace qel

#pragma once
// The drawing surface of the modes that draw through the engine: a hidden window whose context
// is made current with the engine's loader, probe and render state, and a colour buffer of its
// own, so that the canvas may be larger than any window. Header-only.
#include <GL/glew.h>

#include <string>

#include "engine/graphics/GLLoaderView.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/Projection.h"
#include "engine/graphics/RenderState.h"
#include "engine/platform/GLWindow.h"
#include "engine/platform/Utf8.h"

namespace picdump {

// Opens a small hidden window with 8 alpha bits and readies the engine's OpenGL state in it.
inline bool OpenHiddenContext(qel::platform::GLWindow& window, std::string& error) {
    qel::platform::PixelFormatRequest format;
    format.alpha_bits = 8;
    if (!window.Open(u"picdump", 64, 64, qel::platform::WindowStyle{}, format)) {
        error = "no OpenGL window: " + qel::platform::EncodeUtf8(window.ErrorText());
        return false;
    }
    if (qel::InitGLLoader() != GLEW_OK) return error = "the OpenGL entry points cannot be loaded", false;
    qel::SetWindowSize(64, 64);
    qel::SetCanvasSize(64, 64);
    qel::CheckOpenGLCaps();
    qel::ResetRenderState();
    return true;
}

// A colour buffer of its own, so that the canvas may be larger than any window.
class Canvas {
public:
    ~Canvas() {
        if (framebuffer_ != 0) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &framebuffer_);
        }
        if (renderbuffer_ != 0) glDeleteRenderbuffers(1, &renderbuffer_);
    }

    bool Make(int width, int height, std::string& error) {
        if (!qel::OpenGLCaps.fbo) return error = "the OpenGL driver has no framebuffer objects", false;
        if (width > qel::OpenGLCaps.max_renderbuffer_size || height > qel::OpenGLCaps.max_renderbuffer_size) {
            error = "the text is larger than the driver's largest canvas (" +
                    std::to_string(qel::OpenGLCaps.max_renderbuffer_size) + " pixels)";
            return false;
        }
        glGenRenderbuffers(1, &renderbuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return error = "the canvas cannot be made", false;
        glViewport(0, 0, width, height);
        qel::SetWindowSize(width, height);
        qel::SetOrtho2D(static_cast<float>(width), static_cast<float>(height));
        return true;
    }

private:
    GLuint framebuffer_ = 0;
    GLuint renderbuffer_ = 0;
};

}  // namespace picdump

#pragma once
// qel::PBO, a pixel-unpack buffer for streamed uploads: a caller fills it with Upload, and the
// texture's PBO forms read from it, so glTexSubImage2D reads from buffer memory. Without pixel
// buffer support (OpenGLCaps.pbo) it holds no buffer and every operation fails or does nothing.
// The buffer lives as long as the object. Main thread only, with the context current.
#include <GL/glew.h>

#include <cstddef>

#include "engine/core/Property.h"

namespace qel {

class PBO {
public:
    PBO();
    ~PBO();
    PBO(const PBO&) = delete;
    PBO& operator=(const PBO&) = delete;

    // Replaces the buffer's contents with size bytes of data (GL_STREAM_DRAW); false without a
    // buffer.
    bool Upload(const void* data, std::size_t size);

    GLuint GetBufferName() const { return buffer_; }

    // 0 when pixel buffers are not usable.
    OnlyReadProperty<GLuint> BufferName{&buffer_};

private:
    GLuint buffer_ = 0;
};

}  // namespace qel

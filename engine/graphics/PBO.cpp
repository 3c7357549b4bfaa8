/*
 * Creates, fills and deletes one pixel-unpack buffer, each step guarded by OpenGLCaps.pbo so no
 * buffer call is made without support.
 */
#include "engine/graphics/PBO.h"

#include "engine/graphics/OpenGLCaps.h"

namespace qel {

PBO::PBO() {
    if (OpenGLCaps.pbo) glGenBuffers(1, &buffer_);
}

PBO::~PBO() {
    if (OpenGLCaps.pbo && buffer_ != 0) glDeleteBuffers(1, &buffer_);
}

bool PBO::Upload(const void* data, std::size_t size) {
    if (!OpenGLCaps.pbo || buffer_ == 0) return false;
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer_);
    glBufferData(GL_PIXEL_UNPACK_BUFFER, GLsizeiptr(size), data, GL_STREAM_DRAW);
    // Unbinding keeps later pixel uploads that pass client pointers from being read as offsets
    // into this buffer.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    return true;
}

}  // namespace qel

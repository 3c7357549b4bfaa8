#include "engine/graphics/OpenGLCaps.h"

#include "engine/graphics/GLLoaderView.h"

namespace qel {

void CheckOpenGLCaps() { CheckOpenGLCaps(GetGlewLoaderView()); }

void CheckOpenGLCaps(GLLoaderView& loader) {
    OpenGLCaps = {};
    loader.GetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &OpenGLCaps.max_modelview_stack_depth);
    loader.GetIntegerv(GL_MAX_PROJECTION_STACK_DEPTH, &OpenGLCaps.max_projection_stack_depth);
    loader.GetIntegerv(GL_MAX_TEXTURE_STACK_DEPTH, &OpenGLCaps.max_texture_stack_depth);
    OpenGLCaps.texture_units = 1;
    loader.GetIntegerv(GL_MAX_TEXTURE_UNITS, &OpenGLCaps.texture_units);
    OpenGLCaps.vbo = OpenGLCaps.glsl = true;
    loader.GetError();
}

void GLAPIENTRY SoftMultiDrawArrays(GLenum mode, const GLint* first, const GLsizei* count,
                                    GLsizei primcount) {
    for (GLsizei i = 0; i < primcount; ++i)
        if (count[i] > 0) glDrawArrays(mode, first[i], count[i]);
}

void GLAPIENTRY SoftMultiDrawElements(GLenum mode, const GLsizei* count, GLenum type,
                                      const void* const* indices, GLsizei primcount) {
    for (GLsizei i = 0; i < primcount; ++i)
        if (count[i] > 0) glDrawElements(mode, count[i], type, indices[i]);
}

}  // namespace qel

#pragma once
// The driver's limits and feature switches, found once by CheckOpenGLCaps after the context is
// current and the extension loader is initialised, and read without locks afterwards.
//
// The probe also decides, per optional feature, whether the core or an extension's entry points
// are used, and copies an extension's into the core-named loader variables, so that all other code
// calls only core names (glActiveTexture, glBindBuffer, glUseProgram). Nothing in it fails: a
// missing feature is a false switch, a safe default and a log line. Main thread only.
#include <GL/glew.h>

#include <cstdint>

namespace qel {

class GLLoaderView;

struct OpenGLCapsRecord {
    std::int32_t max_modelview_stack_depth;
    std::int32_t max_projection_stack_depth;
    std::int32_t max_texture_stack_depth;
    std::int32_t max_lights;
    std::int32_t max_texture_size;
    std::int32_t max_cube_map_texture_size;
    std::int32_t texture_units;  // at least 1 after the probe
    bool cube_map;
    bool fog_coord;
    bool point_parameters;
    bool vbo;
    bool occlusion_query;
    bool point_sprite;
    bool vertex_shader;
    bool fragment_shader;
    bool glsl;
    bool pbo;
    bool fbo;
    std::int32_t max_renderbuffer_size;  // 0 without framebuffer objects
    std::int32_t max_anisotropy;         // 1 without anisotropic filtering
    bool texture_rectangle;
    bool texture_npot;
    bool vertex_program;
    bool fragment_program;
    bool float_texture;
};

// The driver's vendor class: 0 none, 1 ATI/AMD, 2 NVIDIA, 3 Intel, 4 3Dlabs, 5 PowerVR, 6 SiS,
// 7 S3/VIA, 8 Matrox, 9 XGI, 10 Mesa, 11 Quake, 12 Direct3D, 13 Glide/Voodoo, 14 Microsoft,
// 15 SciTech.
enum OpenGLVendorClass : std::int32_t {
    kVendorNone = 0,
    kVendorATI = 1,
    kVendorNVIDIA = 2,
    kVendorIntel = 3,
    kVendorMesa = 10,
};

inline OpenGLCapsRecord OpenGLCaps{};
inline std::int32_t OpenGLVendor = 0;
// Wrap modes by index: 0 clamp, 1 clamp to edge, 2 clamp to border, 3 repeat, 4 to 6 the mirror
// clamps, 7 mirrored repeat; each the wanted mode or its fallback on this driver.
inline GLenum TextureWrapTable[8] = {};

// Probes the current context through GLEW.
void CheckOpenGLCaps();
// Probes through the given view of a loader (a test's driver, or a view that hides versions).
void CheckOpenGLCaps(GLLoaderView& loader);

// The forms of glMultiDrawArrays and glMultiDrawElements installed where the driver has none:
// one glDrawArrays or glDrawElements per batch whose count is above 0.
void GLAPIENTRY SoftMultiDrawArrays(GLenum mode, const GLint* first, const GLsizei* count,
                                    GLsizei primcount);
void GLAPIENTRY SoftMultiDrawElements(GLenum mode, const GLsizei* count, GLenum type,
                                      const void* const* indices, GLsizei primcount);

}  // namespace qel

/*
 * Holds the tables the capability probe walks: for each optional feature, the core entry-point
 * names, the core version flag, up to two extension paths and their log lines. An extension path's
 * copy function fills the core-named loader variables from the extension's own entry points. Most
 * paths do this by appending the path's suffix through CopyWithSuffix; others rename entries or
 * clear them where the extension's set differs from the core's. The same name arrays are the
 * entries a Feature requires, and the multi-draw names are where the software loops go when the
 * driver has none.
 */
#include "engine/graphics/OpenGLFeatures.h"

#include <string>
#include <string_view>

#include "engine/graphics/OpenGLCaps.h"

namespace qel::caps_detail {

namespace {

// Core names as the loader knows them; on the ARB path each is filled from name + "ARB", so
// glActiveTexture takes glActiveTextureARB.
const char* const kMultitextureNames[] = {
    "glActiveTexture", "glClientActiveTexture", "glMultiTexCoord1d", "glMultiTexCoord1dv",
    "glMultiTexCoord1f", "glMultiTexCoord1fv", "glMultiTexCoord1i", "glMultiTexCoord1iv",
    "glMultiTexCoord1s", "glMultiTexCoord1sv", "glMultiTexCoord2d", "glMultiTexCoord2dv",
    "glMultiTexCoord2f", "glMultiTexCoord2fv", "glMultiTexCoord2i", "glMultiTexCoord2iv",
    "glMultiTexCoord2s", "glMultiTexCoord2sv", "glMultiTexCoord3d", "glMultiTexCoord3dv",
    "glMultiTexCoord3f", "glMultiTexCoord3fv", "glMultiTexCoord3i", "glMultiTexCoord3iv",
    "glMultiTexCoord3s", "glMultiTexCoord3sv", "glMultiTexCoord4d", "glMultiTexCoord4dv",
    "glMultiTexCoord4f", "glMultiTexCoord4fv", "glMultiTexCoord4i", "glMultiTexCoord4iv",
    "glMultiTexCoord4s", "glMultiTexCoord4sv",
};
const char* const kFogCoordNames[] = {
    "glFogCoordPointer", "glFogCoordd", "glFogCoorddv", "glFogCoordf", "glFogCoordfv",
};
const char* const kPointParameterNames[] = {
    "glPointParameterf", "glPointParameterfv",
};
const char* const kVertexBufferNames[] = {
    "glBindBuffer", "glBufferData", "glBufferSubData", "glDeleteBuffers", "glGenBuffers",
    "glGetBufferParameteriv", "glGetBufferPointerv", "glGetBufferSubData", "glIsBuffer",
    "glMapBuffer", "glUnmapBuffer",
};
const char* const kFramebufferNames[] = {
    "glBindFramebuffer", "glBindRenderbuffer", "glCheckFramebufferStatus", "glDeleteFramebuffers",
    "glDeleteRenderbuffers", "glFramebufferRenderbuffer", "glFramebufferTexture1D",
    "glFramebufferTexture2D", "glFramebufferTexture3D", "glGenFramebuffers", "glGenRenderbuffers",
    "glGenerateMipmap", "glGetFramebufferAttachmentParameteriv", "glGetRenderbufferParameteriv",
    "glIsFramebuffer", "glIsRenderbuffer", "glRenderbufferStorage",
};
const char* const kVertexShaderNames[] = {
    "glBindAttribLocation", "glGetActiveAttrib", "glGetAttribLocation",
};
const char* const kOcclusionQueryNames[] = {
    "glBeginQuery", "glDeleteQueries", "glEndQuery", "glGenQueries", "glGetQueryObjectiv",
    "glGetQueryObjectuiv", "glGetQueryiv", "glIsQuery",
};
const char* const kShadingLanguageNames[] = {
    "glGetShaderiv", "glGetProgramiv", "glGetShaderInfoLog", "glGetProgramInfoLog",
    "glCreateShader", "glShaderSource", "glCompileShader", "glCreateProgram", "glAttachShader",
    "glLinkProgram", "glUseProgram", "glDetachShader", "glDeleteProgram", "glGetUniformLocation",
    "glGetUniformfv", "glGetUniformiv", "glUniform1f", "glUniform1fv", "glUniform1i",
    "glUniform1iv", "glUniform2f", "glUniform2fv", "glUniform2i", "glUniform2iv", "glUniform3f",
    "glUniform3fv", "glUniform3i", "glUniform3iv", "glUniform4f", "glUniform4fv", "glUniform4i",
    "glUniform4iv", "glUniformMatrix2fv", "glUniformMatrix3fv", "glUniformMatrix4fv",
};
const char* const kMultiDrawNames[] = {
    "glMultiDrawArrays", "glMultiDrawElements",
};

// Pairs a name array with a length deduced from its type, so adding a name to a table needs no
// count kept by hand.
template <std::size_t N>
constexpr EntryList List(const char* const (&names)[N]) {
    return {names, N};
}

// Reads the pointer the loader holds under the extension name and stores it under the core name,
// so the core name then calls whatever the extension name resolved to.
void CopyEntry(GLLoaderView& gl, const char* to, const char* from) { gl.SetEntry(to, gl.GetEntry(from)); }

// The framebuffer extension of the core names: nothing to copy.
void KeepCoreNames(GLLoaderView&, const EntryList&, const char*) {}

// Only the float forms come from the extensions; the integer forms do not exist there.
void CopyPointParameters(GLLoaderView& gl, const EntryList& entries, const char* suffix) {
    CopyWithSuffix(gl, entries, suffix);
    // Cleared explicitly, so these read as absent on either extension path.
    gl.SetEntry("glPointParameteri", nullptr);
    gl.SetEntry("glPointParameteriv", nullptr);
}

void CopyFramebufferEXT(GLLoaderView& gl, const EntryList& entries, const char* suffix) {
    // Cleared first because these three are not in the EXT list; each is set again below only when
    // its own extension flag is present.
    gl.SetEntry("glBlitFramebuffer", nullptr);
    gl.SetEntry("glFramebufferTextureLayer", nullptr);
    gl.SetEntry("glRenderbufferStorageMultisample", nullptr);
    CopyWithSuffix(gl, entries, suffix);
    // Example: with GL_EXT_framebuffer_blit but no GL_EXT_framebuffer_multisample,
    // glBlitFramebuffer ends as glBlitFramebufferEXT and glRenderbufferStorageMultisample stays
    // null.
    if (gl.HasFlag("GL_EXT_framebuffer_blit")) CopyEntry(gl, "glBlitFramebuffer", "glBlitFramebufferEXT");
    if (gl.HasFlag("GL_EXT_framebuffer_multisample"))
        CopyEntry(gl, "glRenderbufferStorageMultisample", "glRenderbufferStorageMultisampleEXT");
}

// The shader-object extension names its objects apart from shaders and programs; the other
// entry points carry the suffix.
void CopyShadingLanguageARB(GLLoaderView& gl, const EntryList& entries, const char* suffix) {
    // Core name to ARB name; glGetShaderiv and glGetProgramiv share one ARB entry point, as do the
    // two info-log readers, since the extension uses the same calls for both kinds of object.
    static const char* const renamed[][2] = {
        {"glGetShaderiv", "glGetObjectParameterivARB"},   {"glGetProgramiv", "glGetObjectParameterivARB"},
        {"glGetShaderInfoLog", "glGetInfoLogARB"},         {"glGetProgramInfoLog", "glGetInfoLogARB"},
        {"glCreateShader", "glCreateShaderObjectARB"},     {"glCreateProgram", "glCreateProgramObjectARB"},
        {"glAttachShader", "glAttachObjectARB"},           {"glUseProgram", "glUseProgramObjectARB"},
        {"glDetachShader", "glDetachObjectARB"},           {"glDeleteProgram", "glDeleteObjectARB"},
    };
    for (std::size_t i = 0; i < entries.count; ++i) {
        const char* name = entries.names[i];
        // The suffixed name is the default, so glShaderSource takes glShaderSourceARB; a match in
        // the table replaces it, so glCreateShader takes glCreateShaderObjectARB.
        std::string from = std::string(name) + suffix;
        for (const auto& pair : renamed)
            if (std::string_view(name) == pair[0]) from = pair[1];
        CopyEntry(gl, name, from.c_str());
    }
    // glDeleteShader is neither in the list nor in the table, so it is cleared rather than left as
    // it was.
    gl.SetEntry("glDeleteShader", nullptr);
}

}  // namespace

// Example: with suffix "EXT", glFogCoordf is filled from glFogCoordfEXT; a suffix of "" would copy
// each name onto itself.
void CopyWithSuffix(GLLoaderView& gl, const EntryList& entries, const char* suffix) {
    for (std::size_t i = 0; i < entries.count; ++i) {
        std::string from = std::string(entries.names[i]) + suffix;
        CopyEntry(gl, entries.names[i], from.c_str());
    }
}

// Overwrites both core names with the software loops regardless of what the loader held; the casts
// fit them to the loader's pointer type.
void InstallSoftMultiDraw(GLLoaderView& gl) {
    gl.SetEntry("glMultiDrawArrays", reinterpret_cast<GLProc>(&SoftMultiDrawArrays));
    gl.SetEntry("glMultiDrawElements", reinterpret_cast<GLProc>(&SoftMultiDrawElements));
}

const EntryList kMultiDrawEntries = List(kMultiDrawNames);

// Fields in order: core flag and its line, up to two extension paths (flags that must all be
// present, line, suffix, copy function), the no-support line, the incomplete line, the required
// names, and whether completeness is tested without any path; an empty {} path has null flags.
const Feature kMultitexture = {
    "GL_VERSION_1_3", u"使用OpenGL 1.3版的Multi Texture函数",
    {{{"GL_ARB_multitexture"}, u"使用ARB版的Multi Texture函数", "ARB", CopyWithSuffix}, {}},
    u"您的显卡或驱动程序不支持多重贴图(Multi Texture)，这将丧失一些功能并可能会降低您的画质。如果您确认您的显卡支持这一功能，请更新您的显卡驱动程序。",
    u"多重贴图函数不完整！", List(kMultitextureNames), false};

const Feature kFogCoord = {
    "GL_VERSION_1_4", u"使用OpenGL 1.4版的Fog Coord函数",
    {{{"GL_EXT_fog_coord"}, u"使用EXT版的Fog Coord函数", "EXT", CopyWithSuffix}, {}},
    nullptr, u"FogCoord函数不完整!", List(kFogCoordNames), false};

// The only feature with two extension paths and with test_when_missing set: ARB is preferred over
// EXT, and the entries are checked even when neither version nor extension is reported.
const Feature kPointParameters = {
    "GL_VERSION_1_4", u"使用OpenGL 1.4版的Point Parameters函数",
    {{{"GL_ARB_point_parameters"}, u"使用ARB版的Point Parameters函数", "ARB", CopyPointParameters},
     {{"GL_EXT_point_parameters"}, u"使用EXT版的Point Parameters函数", "EXT", CopyPointParameters}},
    nullptr, u"Point Parameter 函数不完整！", List(kPointParameterNames), true};

const Feature kVertexBufferObject = {
    "GL_VERSION_1_5", u"使用OpenGL 1.5版的VBO函数",
    {{{"GL_ARB_vertex_buffer_object"}, u"使用ARB版的VBO函数", "ARB", CopyWithSuffix}, {}},
    nullptr, u"VBO函数不完整!", List(kVertexBufferNames), false};

// No core flag, so only the extensions count; the ARB extension exports the core names, hence its
// empty suffix and KeepCoreNames.
const Feature kFramebufferObject = {
    nullptr, nullptr,
    {{{"GL_ARB_framebuffer_object"}, u"使用ARB版的FBO函数", "", KeepCoreNames},
     {{"GL_EXT_framebuffer_object"}, u"使用EXT版的FBO函数", "EXT", CopyFramebufferEXT}},
    u"您的显卡或驱动程序不支持OpenGL Framebuffer Object(FBO)，这将丧失一些功能并可能会降低系统的速度。如果您确认您的显卡支持这一功能，请更新您的显卡驱动程序。",
    u"FBO函数不完整", List(kFramebufferNames), false};

const Feature kVertexShader = {
    "GL_VERSION_2_0", u"使用OpenGL 2.0版的Vertex Shader函数",
    {{{"GL_ARB_vertex_shader"}, u"使用ARB版的Vertex Shader函数", "ARB", CopyWithSuffix}, {}},
    u"您的显卡或驱动程序不支持顶点着色(Vertex Shader)，这将丧失一些功能并可能会降低系统的速度。如果您确认您的显卡支持这一功能，请更新您的显卡驱动程序。",
    u"Vertex Shader函数不完整", List(kVertexShaderNames), false};

const Feature kOcclusionQuery = {
    "GL_VERSION_1_5", u"使用OpenGL 1.5版Occlusion Query函数",
    {{{"GL_ARB_occlusion_query"}, u"使用ARB版Occlusion Query函数", "ARB", CopyWithSuffix}, {}},
    nullptr, u"所需的Occlusion Query函数不完整!", List(kOcclusionQueryNames), false};

// The ARB path needs all three flags at once.
const Feature kShadingLanguage = {
    "GL_VERSION_2_0", u"使用OpenGL 2.0版本的GLSL函数",
    {{{"GL_ARB_shader_objects", "GL_ARB_vertex_shader", "GL_ARB_fragment_shader"}, u"使用ARB版本的GLSL函数",
      "ARB", CopyShadingLanguageARB},
     {}},
    u"您的显卡或驱动程序不支持OpenGL 着色语言(OpenGL Shading Language,简称“GLSL”)，这将丧失一些功能并可能会降低系统的速度。如果您确认您的显卡支持这一功能，请更新您的显卡驱动程序。",
    u"所需的GLSL函数不完整!", List(kShadingLanguageNames), false};

}  // namespace qel::caps_detail

/*
 * Probes the current OpenGL context and records what it offers in shared globals: OpenGLCaps,
 * OpenGLVendor, TextureWrapTable and the multi-draw entry points. CheckOpenGLCaps resets the
 * record and classifies the vendor from GL_VENDOR. It then probes each feature either by its flags
 * alone or through ProbeFeature, which tries the core version, then the extension paths, and then
 * checks that the entry points resolve. The vendor has to be known before the VBO probe. The run
 * ends by draining the GL error so that rejected queries do not reach later code.
 */
#include "engine/graphics/OpenGLCaps.h"

#include <string>

#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/GLLoaderView.h"
#include "engine/graphics/OpenGLFeatures.h"

namespace qel {

namespace {

using namespace caps_detail;

// Feature tables can leave a line null for an outcome that logs nothing.
void Log(const char16_t* line) {
    if (line != nullptr) LogInfo(u"%s", line);
}

// ---- vendor

struct VendorName {
    const char* substring;
    std::int32_t vendor_class;
};

// Tried in this order; the first that begins a word of the lower-cased vendor string wins.
const VendorName kVendorNames[] = {
    {"ati", 1},     {"amd", 1},       {"nvidia", 2},  {"intel", 3},   {"3dlabs", 4},
    {"pvr", 5},     {"powervr", 5},   {"sis", 6},     {"s3", 7},      {"via", 7},
    {"matrox", 8},  {"xgi", 9},       {"mesa", 10},   {"quake", 11},  {"direct3d", 12},
    {"glide", 13},  {"voodoo", 13},   {"microsoft", 14}, {"scitech", 15},
};

// Lower case only, because the vendor text is lowered before the search.
bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

// Only at the start of a word: anywhere, "ati" would also match the "Corporation" of
// "NVIDIA Corporation" and "Microsoft Corporation".
bool BeginsAWord(const std::string& text, const char* name) {
    // Tries every occurrence, stepping one past each, not just the first. In "nvidia corporation",
    // "ati" appears only inside "corporation" after a letter, so it fails, and "nvidia" then
    // matches at 0, giving class 2.
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1))
        if (at == 0 || !IsLetter(text[at - 1])) return true;
    return false;
}

void ClassifyVendor(const GLLoaderView& gl) {
    const char* vendor = gl.GetString(GL_VENDOR);
    // A null vendor string becomes empty, matches no entry and leaves OpenGLVendor as it was.
    std::string lower = vendor != nullptr ? vendor : "";
    // Lowers ASCII letters only, independent of the C locale.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const VendorName& name : kVendorNames) {
        if (BeginsAWord(lower, name.substring)) {
            OpenGLVendor = name.vendor_class;
            return;
        }
    }
}

// ---- the feature pattern

bool AllPresent(const GLLoaderView& gl, const EntryList& entries) {
    // Every listed entry point has to resolve to a non-null address.
    for (std::size_t i = 0; i < entries.count; ++i)
        if (gl.GetEntry(entries.names[i]) == nullptr) return false;
    return true;
}

// Core path when the version is there, else the first extension present (its line logged and its
// entry points copied), else off; then the completeness test unless off.
bool ProbeFeature(GLLoaderView& gl, const Feature& feature) {
    bool present = false;
    // The core flag wins over every extension, and on that path nothing is copied.
    if (feature.core_flag != nullptr && gl.HasFlag(feature.core_flag)) {
        Log(feature.core_line);
        present = true;
    } else {
        for (const ExtensionPath& path : feature.paths) {
            // A path whose first flag is null is empty and is skipped. Null flags later in a path
            // are ignored, so a path needs each of its non-null flags.
            if (path.flags[0] == nullptr) continue;
            bool all = true;
            for (const char* flag : path.flags)
                if (flag != nullptr && !gl.HasFlag(flag)) all = false;
            if (!all) continue;
            Log(path.line);
            // Only the first complete path is used; its copy function gets the feature's entry
            // list and the path's suffix.
            path.copy(gl, feature.entries, path.suffix);
            present = true;
            break;
        }
    }
    if (!present) {
        Log(feature.none_line);
        // Unless test_when_missing is set, a missing feature stops here without checking its entry
        // points.
        if (!feature.test_when_missing) return false;
    }
    // Even a feature reported by core or extension counts as off when any of its entry points is
    // missing.
    if (!AllPresent(gl, feature.entries)) {
        Log(feature.incomplete_line);
        return false;
    }
    // Returns present, so a missing feature whose entry points all resolve still reports false;
    // the test only adds the incomplete line.
    return present;
}

// ---- simple switches

bool AnyFlag(const GLLoaderView& gl, std::initializer_list<const char*> flags) {
    for (const char* flag : flags)
        if (gl.HasFlag(flag)) return true;
    return false;
}

// Tried in order: core 1.4, then EXT, then SUN, then a software loop. For an extension, the suffix
// selects which suffixed names are copied.
void ProbeMultiDrawArrays(GLLoaderView& gl) {
    const char* suffix = nullptr;
    if (gl.HasFlag("GL_VERSION_1_4")) {
        LogInfo(u"使用OpenGL 1.4版的 multi draw arrays 函数");
    } else if (gl.HasFlag("GL_EXT_multi_draw_arrays")) {
        LogInfo(u"使用EXT版的 multi draw arrays 函数");
        suffix = "EXT";
    } else if (gl.HasFlag("GL_SUN_multi_draw_arrays")) {
        LogInfo(u"使用SUN版的 multi draw arrays 函数");
        suffix = "SUN";
    } else {
        LogInfo(u"使用软件实现的 multi draw arrays 函数");
        InstallSoftMultiDraw(gl);
        LogInfo(u"您的显卡或驱动程序不支持多批阵队绘制(Multi Draw Arrays)，这将降低系统的运行速度。如果您确认您的显卡支持这一功能，请更新您的显卡驱动程序。");
        return;
    }
    if (suffix != nullptr) CopyWithSuffix(gl, kMultiDrawEntries, suffix);
    // Checked for every hardware path, core included; if any entry point is missing, the software
    // versions are installed.
    if (!AllPresent(gl, kMultiDrawEntries)) {
        LogInfo(u"硬件或驱动提供的 multi draw arrays 函数不完整，改使用软件模拟实现!");
        InstallSoftMultiDraw(gl);
    }
}

// Slots 0 and 3 are always plain clamp and repeat. Slots 1, 2, 4 to 6 and 7 get the best mode the
// driver has, or fall back to GL_CLAMP or GL_REPEAT with a log line.
void FillWrapTable(const GLLoaderView& gl) {
    TextureWrapTable[0] = GL_CLAMP;
    TextureWrapTable[3] = GL_REPEAT;
    if (AnyFlag(gl, {"GL_VERSION_1_2", "GL_EXT_texture_edge_clamp", "GL_SGIS_texture_edge_clamp"})) {
        TextureWrapTable[1] = GL_CLAMP_TO_EDGE;
    } else {
        TextureWrapTable[1] = GL_CLAMP;
        LogInfo(u"您的显卡不支持GL_CLAMP_TO_EDGE方式贴图环绕，将设置为GL_CLAMP，以保证程序可以正常运行。");
    }
    if (AnyFlag(gl, {"GL_VERSION_1_3", "GL_ARB_texture_border_clamp", "GL_SGIS_texture_border_clamp"})) {
        TextureWrapTable[2] = GL_CLAMP_TO_BORDER;
    } else {
        TextureWrapTable[2] = GL_CLAMP;
        LogInfo(u"您的显卡不支持GL_CLAMP_TO_BORDER方式贴图环绕，将设置为GL_CLAMP，以保证程序可以正常运行。");
    }
    if (gl.HasFlag("GL_EXT_texture_mirror_clamp")) {
        TextureWrapTable[4] = GL_MIRROR_CLAMP_EXT;
        TextureWrapTable[5] = GL_MIRROR_CLAMP_TO_EDGE_EXT;
        TextureWrapTable[6] = GL_MIRROR_CLAMP_TO_BORDER_EXT;
    } else if (gl.HasFlag("GL_ATI_texture_mirror_once")) {
        TextureWrapTable[4] = GL_MIRROR_CLAMP_EXT;
        TextureWrapTable[5] = GL_MIRROR_CLAMP_TO_EDGE_EXT;
        TextureWrapTable[6] = GL_MIRROR_CLAMP_TO_EDGE_EXT;
        LogInfo(u"您的显卡不支持GL_MIRROR_CLAMP_TO_BORDER方式贴图环绕，将设置为GL_MIRROR_CLAMP_TO_EDGE，以保证程序可以正常运行。");
    } else {
        TextureWrapTable[4] = TextureWrapTable[5] = TextureWrapTable[6] = GL_CLAMP;
        LogInfo(u"您的显卡不支持GL_MIRROR_CLAMP、GL_MIRROR_CLAMP_TO_EDGE、GL_MIRROR_CLAMP_TO_BRODER方式贴图环绕，将设置为GL_CLAMP，以保证程序可以正常运行。");
    }
    if (AnyFlag(gl, {"GL_VERSION_1_4", "GL_ARB_texture_mirrored_repeat", "GL_IBM_texture_mirrored_repeat"})) {
        TextureWrapTable[7] = GL_MIRRORED_REPEAT;
    } else {
        TextureWrapTable[7] = GL_REPEAT;
        LogInfo(u"您的显卡不支持GL_MIRRORED_REPEAT方式贴图环绕，将设置为GL_REPEAT，以保证程序可以正常运行。");
    }
}

void ReportVideoMemory(const GLLoaderView& gl) {
    // Reports only when the extension name is listed.
    if (!gl.HasExtensionString("GL_ATI_meminfo")) return;
    struct Pool {
        GLenum query;
        const char16_t* label;
    } pools[] = {
        {GL_VBO_FREE_MEMORY_ATI, u"VBO"},
        {GL_TEXTURE_FREE_MEMORY_ATI, u"贴图"},
        {GL_RENDERBUFFER_FREE_MEMORY_ATI, u"渲染缓冲区"},
    };
    for (const Pool& pool : pools) {
        // Zeroed so that a rejected query logs zeros.
        GLint kilobytes[4] = {};
        gl.GetIntegerv(pool.query, kilobytes);
        float megabytes[4];
        // Converts kilobytes to megabytes (times 1/1024), so 2048 KB prints as 2.00MB. The four
        // values are total free memory, largest free block, and the same two for auxiliary memory.
        for (int i = 0; i < 4; ++i) megabytes[i] = static_cast<float>(kilobytes[i]) * 0.0009765625f;
        LogInfo(u"%s可用显存总计容量：%.2fMB，最大可用块尺寸：%.2fMB", pool.label, megabytes[0], megabytes[1]);
        LogInfo(u"%s可用辅助内存容量：%.2fMB，最大可用块尺寸：%.2fMB", pool.label, megabytes[2], megabytes[3]);
    }
}

}  // namespace

void CheckOpenGLCaps() { CheckOpenGLCaps(GetGlewLoaderView()); }

void CheckOpenGLCaps(GLLoaderView& gl) {
    OpenGLCapsRecord& caps = OpenGLCaps;
    // Reset first so nothing from an earlier context survives; any field not set below stays false
    // or zero.
    caps = {};
    ClassifyVendor(gl);

    gl.GetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &caps.max_modelview_stack_depth);
    gl.GetIntegerv(GL_MAX_PROJECTION_STACK_DEPTH, &caps.max_projection_stack_depth);
    gl.GetIntegerv(GL_MAX_TEXTURE_STACK_DEPTH, &caps.max_texture_stack_depth);
    gl.GetIntegerv(GL_MAX_LIGHTS, &caps.max_lights);

    caps.texture_units = 1;
    if (ProbeFeature(gl, kMultitexture)) {
        GLint units = 0;
        gl.GetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
        // At least one unit, even when the driver reports 0 or 1.
        caps.texture_units = units > 1 ? units : 1;
    }
    caps.fog_coord = ProbeFeature(gl, kFogCoord);
    caps.point_parameters = ProbeFeature(gl, kPointParameters);
    caps.point_sprite = AnyFlag(gl, {"GL_VERSION_2_0", "GL_ARB_point_sprite", "GL_NV_point_sprite"});

    caps.texture_rectangle =
        AnyFlag(gl, {"GL_ARB_texture_rectangle", "GL_EXT_texture_rectangle", "GL_NV_texture_rectangle"});
    caps.texture_npot = gl.HasFlag("GL_ARB_texture_non_power_of_two");
    caps.cube_map = AnyFlag(gl, {"GL_VERSION_1_3", "GL_ARB_texture_cube_map"});
    if (!caps.cube_map)
        LogInfo(u"您的显卡或驱动程序不支持立方体贴图(Cube Map)，这将丧失一些功能并可能会降低您的画质。如果您确认您的显卡支持这一功能，请更新您的显卡驱动程序。");

    // These drivers misbehave with vertex buffers, whatever they offer.
    if (OpenGLVendor == kVendorIntel) LogInfo(u"Intel显卡禁用VBO");
    else caps.vbo = ProbeFeature(gl, kVertexBufferObject);
    // On Intel, vbo stays false from the reset, which also keeps pbo false below.
    caps.fbo = ProbeFeature(gl, kFramebufferObject);
    // Pixel buffers are on only when vertex buffers are already on.
    caps.pbo = caps.vbo &&
               AnyFlag(gl, {"GL_VERSION_2_1", "GL_ARB_pixel_buffer_object", "GL_EXT_pixel_buffer_object"});

    caps.fragment_program = gl.HasFlag("GL_ARB_fragment_program");
    caps.vertex_program = gl.HasFlag("GL_ARB_vertex_program");
    caps.fragment_shader = AnyFlag(gl, {"GL_VERSION_2_0", "GL_ARB_fragment_shader"});
    if (!caps.fragment_shader)
        LogInfo(u"您的显卡或驱动程序不支持片断着色(Fragment Shader)，这将丧失一些功能并可能会降低系统的速度。如果您确认您的显卡支持这一功能，请更新您的显卡驱动程序。");
    caps.vertex_shader = ProbeFeature(gl, kVertexShader);
    caps.occlusion_query = ProbeFeature(gl, kOcclusionQuery);
    caps.glsl = ProbeFeature(gl, kShadingLanguage);
    caps.float_texture = AnyFlag(
        gl, {"GL_VERSION_3_0", "GL_ARB_texture_float", "GL_APPLE_float_pixels", "GL_ATI_texture_float"});

    ProbeMultiDrawArrays(gl);
    FillWrapTable(gl);

    if (gl.HasFlag("GL_EXT_texture_filter_anisotropic")) {
        // Takes the driver's limit; without the extension the level is 1.
        gl.GetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &caps.max_anisotropy);
    } else {
        caps.max_anisotropy = 1;
        LogInfo(u"您的显卡或驱动程序不支持贴图各向异性过滤(texture filter anisotropic)，这将影响画面的质量。如果您确认您的显卡支持这一功能，请更新您的显卡驱动程序。");
    }
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &caps.max_texture_size);
    gl.GetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &caps.max_cube_map_texture_size);
    // The renderbuffer limit is queried only with FBO and is zero otherwise.
    if (caps.fbo) gl.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &caps.max_renderbuffer_size);
    else caps.max_renderbuffer_size = 0;

    if (!caps.texture_rectangle && !caps.texture_npot)
        LogInfo(u"您的显卡或驱动程序不支持矩形贴图(Texture Rectangle)与非2次幂尺寸贴图(Texture non power of two)，这将丧失一些功能并可能会降低系统的速度。如果您确认您的显卡支持这一功能，请更新您的显卡驱动程序。");
    ReportVideoMemory(gl);
    // Queries the driver rejected leave their zero; their errors must not reach later code.
    gl.GetError();
    LogInfo(u"显卡OpenGL兼容性检测完毕！");
}

// Draws each batch with its own glDrawArrays. A count of zero or below is skipped, so an empty
// batch makes no call and a negative count raises no GL error.
void GLAPIENTRY SoftMultiDrawArrays(GLenum mode, const GLint* first, const GLsizei* count,
                                    GLsizei primcount) {
    for (GLsizei i = 0; i < primcount; ++i)
        if (count[i] > 0) glDrawArrays(mode, first[i], count[i]);
}

// Same loop for indexed batches; indices[i] is passed unchanged, as an offset or a pointer
// depending on the bound element buffer.
void GLAPIENTRY SoftMultiDrawElements(GLenum mode, const GLsizei* count, GLenum type,
                                      const void* const* indices, GLsizei primcount) {
    for (GLsizei i = 0; i < primcount; ++i)
        if (count[i] > 0) glDrawElements(mode, count[i], type, indices[i]);
}

}  // namespace qel

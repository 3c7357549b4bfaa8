/*
 * Wraps one GL program object. Compile builds it from optional vertex and fragment sources, and
 * Use and End switch it on and off through the render-state helpers. FreeShaders detaches and
 * drops the shader objects before each compile and at destruction. Every GL step is skipped while
 * OpenGLCaps.glsl is off, and the base Shader's Use always returns false, so callers fall back
 * when Use fails.
 */
#include "engine/graphics/GLSL.h"

#include <memory>

#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/RenderState.h"

namespace qel {

namespace {

// Writes the driver's text of a failed compile or link as one line of literal text (a "%" in it
// stays as it is). The status and log-length queries and the log fetch of shaders or programs.
template <class Query, class Fetch>
bool ReportStatus(GLuint object, GLenum status_name, Query query, Fetch fetch) {
    GLint status = 0;
    query(object, status_name, &status);
    // GL reports success as a nonzero status; only a failure fetches and logs the info log.
    if (status != 0) return true;
    GLint length = 0;
    query(object, GL_INFO_LOG_LENGTH, &length);
    if (length > 0) {
        // One byte over the reported length, so a terminator always fits. written is clamped to
        // that length before it is used as an index.
        auto text = std::make_unique<char[]>(static_cast<size_t>(length) + 1);
        GLsizei written = 0;
        fetch(object, length, &written, text.get());
        if (written < 0 || written > length) written = 0;
        text[written] = 0;
        LogPrint(0, "%s", text.get());
    }
    return false;
}

}  // namespace

bool Shader::Use() { return false; }

void Shader::End() {}

GLSL::GLSL() {
    if (OpenGLCaps.glsl) program_ = glCreateProgram();
    Program.Bind<&GLSL::GetProgram>(this);
}

GLSL::~GLSL() {
    FreeShaders();
    if (OpenGLCaps.glsl) DeleteProgram(program_);
}

bool GLSL::Compile(const char* vertex_source, const char* fragment_source) {
    if (!OpenGLCaps.glsl) return false;
    FreeShaders();
    bool compiled = true;
    if (OpenGLCaps.vertex_shader && vertex_source != nullptr)
        compiled = AddShader(GL_VERTEX_SHADER, vertex_source, vertex_shader_) && compiled;
    if (OpenGLCaps.fragment_shader && fragment_source != nullptr)
        compiled = AddShader(GL_FRAGMENT_SHADER, fragment_source, fragment_shader_) && compiled;
    // Linking runs even after a failed compile, so its log is written too.
    glLinkProgram(program_);
    bool linked = ReportStatus(
        program_, GL_LINK_STATUS, [](GLuint p, GLenum n, GLint* v) { glGetProgramiv(p, n, v); },
        [](GLuint p, GLsizei size, GLsizei* written, char* text) { glGetProgramInfoLog(p, size, written, text); });
    return compiled && linked;
}

bool GLSL::CompileFragment(const char* fragment_source) { return Compile(nullptr, fragment_source); }

bool GLSL::AddShader(GLenum kind, const char* source, uint32_t& field) {
    GLuint shader = glCreateShader(kind);
    // Stored before the compile is checked, so FreeShaders later detaches and deletes a failed
    // shader as well.
    field = shader;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    bool compiled = ReportStatus(
        shader, GL_COMPILE_STATUS, [](GLuint s, GLenum n, GLint* v) { glGetShaderiv(s, n, v); },
        [](GLuint s, GLsizei size, GLsizei* written, char* text) { glGetShaderInfoLog(s, size, written, text); });
    glAttachShader(program_, shader);
    return compiled;
}

bool GLSL::Use() {
    if (!OpenGLCaps.glsl) return false;
    UseProgram(program_);
    return true;
}

void GLSL::End() {
    if (OpenGLCaps.glsl) UnuseProgram();
}

void GLSL::SetUniform1i(const char* name, int32_t value) {
    if (!OpenGLCaps.glsl) return;
    // Sets the uniform of the program currently in use, so Use must come first. An unknown name
    // gives location -1, which GL ignores.
    glUniform1i(glGetUniformLocation(program_, name), value);
}

void GLSL::FreeShaders() {
    if (!OpenGLCaps.glsl) return;
    for (uint32_t* field : {&vertex_shader_, &fragment_shader_}) {
        if (*field == kNoShader) continue;
        glDetachShader(program_, *field);
        // The ARB shader objects have no such entry point; the shader object then stays.
        if (glDeleteShader != nullptr) glDeleteShader(*field);
        *field = kNoShader;
    }
}

}  // namespace qel

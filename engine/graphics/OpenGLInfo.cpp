/*
 * Writes the start-up OpenGL dump, each line with a wide label converted to code page 936 and
 * right-aligned by printf width. PutOpenGLInfo calls the pieces in a fixed order: loader, driver
 * and GLU strings, then the three word lists, then every row of kLimits. A glGetError check after
 * each query marks a name the driver does not know, so the error flag must be clean before the
 * first one.
 */
#include "engine/graphics/OpenGLInfo.h"

#include <GL/glu.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/String.h"
#include "engine/platform/GLWindow.h"

namespace qel {

namespace {

constexpr int kLogCodePage = 936;
// A formatted log line holds at most 1023 bytes; 40 of them are the indent of a further word.
constexpr std::size_t kMaxWordBytes = 1023 - 40;

// A label in the log's 8-bit code page.
class Label8 {
public:
    // Converts through String into a heap buffer owned here; if the conversion leaves bytes null,
    // Get gives an empty text.
    explicit Label8(const char16_t* label) {
        char* bytes = nullptr;
        String(label).ToMultiByte(&bytes, kLogCodePage);
        bytes_.reset(bytes);
    }
    const char* Get() const { return bytes_ ? bytes_.get() : ""; }

private:
    std::unique_ptr<char[]> bytes_;
};

// %38s counts bytes, so labels of two-byte characters line up with ASCII ones on a console.
void PutLine(const char16_t* label, const char* text) { LogPrint(kLogCodePage, "%38s: %s", Label8(label).Get(), text); }

const char* AsText(const GLubyte* text) { return reinterpret_cast<const char*>(text); }

struct LimitRow {
    GLenum query;
    InfoLimitKind kind;
    const char16_t* label;
};

const LimitRow kLimits[] = {
    {GL_MAX_LIST_NESTING, InfoLimitKind::Integer, u"        最大显示列表嵌套"},
    {GL_MAX_LIGHTS, InfoLimitKind::Integer, u"              最大灯光数"},
    {GL_POINT_SIZE_RANGE, InfoLimitKind::Range, u"    点最小尺寸、最大尺寸"},
    {GL_POINT_SIZE_GRANULARITY, InfoLimitKind::Float, u"        点大小最小进阶值"},
    {GL_LINE_WIDTH_RANGE, InfoLimitKind::Range, u"  线条最小宽度、最大宽度"},
    {GL_LINE_WIDTH_GRANULARITY, InfoLimitKind::Float, u"      线条宽度最小进阶值"},
    {GL_MAX_TEXTURE_SIZE, InfoLimitKind::Integer, u"            最大贴图尺寸"},
    {GL_MAX_CUBE_MAP_TEXTURE_SIZE, InfoLimitKind::Integer, u"     最大CubeMap贴图尺寸"},
    {GL_MAX_RECTANGLE_TEXTURE_SIZE, InfoLimitKind::Integer, u"        最大矩形贴图尺寸"},
    {GL_MAX_RENDERBUFFER_SIZE, InfoLimitKind::Integer, u"      最大渲染缓冲区尺寸"},
    {GL_MAX_MODELVIEW_STACK_DEPTH, InfoLimitKind::Integer, u"    最大视觉矩阵堆栈深度"},
    {GL_MAX_PROJECTION_STACK_DEPTH, InfoLimitKind::Integer, u"    最大投影矩阵堆栈深度"},
    {GL_MAX_TEXTURE_STACK_DEPTH, InfoLimitKind::Integer, u"    最大贴图矩阵堆栈深度"},
    {GL_MAX_NAME_STACK_DEPTH, InfoLimitKind::Integer, u"        最大名称堆栈深度"},
    {GL_MAX_TEXTURE_UNITS, InfoLimitKind::Integer, u"        最大活动贴图数量"},
    {GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, InfoLimitKind::Integer, u"贴图最大各向异性过滤级别"},
};

}  // namespace

void PutInfoWords(const char16_t* label, const char* words) {
    if (words == nullptr) return;
    // Only the first blank matters here: it ends the word shown beside the label.
    const char* blank = std::strchr(words, ' ');
    if (blank == nullptr) {
        PutLine(label, words);
        return;
    }
    PutLine(label, std::string(words, blank).c_str());
    // The further words, each on a line of its own under an empty label, go to the log as one
    // text: a driver lists hundreds of extensions, and a write for each would hold up the start.
    const std::string indent = std::string(38, ' ') + "  ";
    // The indent is 38 blanks for the label plus two for ": ", so each further word starts in the
    // column of the first.
    std::string lines;
    for (const char* word = blank + 1; *word != 0;) {
        const char* end = std::strchr(word, ' ');
        // The last word ends at the terminator.
        if (end == nullptr) end = word + std::strlen(word);
        // Doubled blanks make no empty words.
        if (end > word) {
            if (!lines.empty()) lines += "\r\n";
            // As long as a line the log would format.
            lines.append(indent).append(word, std::min<std::size_t>(std::size_t(end - word), kMaxWordBytes));
        }
        // Example: "A B  C" gives lines for B and C, the empty word between the doubled blanks
        // being skipped; after C, word stays on the terminator and the loop ends.
        word = *end != 0 ? end + 1 : end;
    }
    if (!lines.empty()) LogPrintText(kLogCodePage, lines.c_str());
    // Written even when only blanks followed the first word.
    LogInfo(u"");
}

void PutInfoText(const char16_t* label, const char* text, bool unsupported) {
    if (unsupported) PutLine(label, Label8(u"不支持").Get());
    else if (text == nullptr) PutLine(label, Label8(u"错误").Get());
    else PutLine(label, text);
}

void PutInfoString(const char16_t* label, GLenum name) {
    const char* text = AsText(glGetString(name));
    // The error is read right after the query, so GL_INVALID_ENUM belongs to this name; a null
    // text with any other result is logged as an error.
    PutInfoText(label, text, glGetError() == GL_INVALID_ENUM);
}

void PutInfoLimit(const char16_t* label, GLenum query, InfoLimitKind kind) {
    GLint integer = 0;
    GLfloat floats[2] = {};
    // Float and Range both read into the two-float array; a Float query uses only the first.
    if (kind == InfoLimitKind::Integer) glGetIntegerv(query, &integer);
    else glGetFloatv(query, floats);
    if (glGetError() == GL_INVALID_ENUM) {
        LogInfo(u"%s: 不支持", label);
        return;
    }
    switch (kind) {
        case InfoLimitKind::Integer: LogInfo(u"%s: %d", label, integer); break;
        case InfoLimitKind::Float: LogInfo(u"%s: %f", label, floats[0]); break;
        case InfoLimitKind::Range: LogInfo(u"%s: %f - %f", label, floats[0], floats[1]); break;
    }
}

void PutOpenGLInfo(const platform::GLWindow* window) {
    // Clears any error left by earlier calls, so the first PutInfoString does not report it as its
    // own.
    glGetError();
    LogInfo(u"OpenGL 信息:");
    PutLine(u"GLEW版本", AsText(glewGetString(GLEW_VERSION)));
    PutInfoString(u"图形芯片制造商", GL_VENDOR);
    PutInfoString(u"图形芯片名称", GL_RENDERER);
    PutInfoString(u"支持的OpenGL版本", GL_VERSION);
    PutInfoString(u"支持的GLSL版本", GL_SHADING_LANGUAGE_VERSION);
    PutLine(u"OpenGL Utility Library (GLU)版本", AsText(gluGetString(GLU_VERSION)));
    PutInfoWords(u"支持的OpenGL扩展", AsText(glGetString(GL_EXTENSIONS)));
    PutInfoWords(u"OpenGL Utility Library (GLU)扩展", AsText(gluGetString(GLU_EXTENSIONS)));
    // Without a window this one list is left out; every other line is written.
    if (window != nullptr) PutInfoWords(u"Windows OpenGL扩展", window->GetWindowSystemExtensions());
    for (const LimitRow& row : kLimits) PutInfoLimit(row.label, row.query, row.kind);
    LogNewLine();
}

}  // namespace qel

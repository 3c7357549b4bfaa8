#pragma once
// The information dump that the start-up writes into the log right after the capability probe:
// the versions of the driver, GLU and the extension loader, the extension word lists of OpenGL,
// GLU and the window system, and the driver's limits. Unsupported queries log "不支持" lines and
// null texts "错误" lines; the dump never stops early. The 8-bit lines are in code page 936, their
// labels right-aligned in 38 bytes (a Chinese character takes two, as on a console). Main thread
// only, with the context current.
#include <GL/glew.h>

namespace qel {

namespace platform {
class GLWindow;
}

// The whole dump; the window (null: none) gives the window system's word list.
void PutOpenGLInfo(const platform::GLWindow* window);

// The pieces of the dump, each writing its lines.
// "<label>: <first word>", then every further word under an empty label and one empty line; a
// text of one word is one line alone, a null text writes nothing.
void PutInfoWords(const char16_t* label, const char* words);
// "<label>: <text>"; "<label>: 不支持" when unsupported, "<label>: 错误" for a null text.
void PutInfoText(const char16_t* label, const char* text, bool unsupported);
// The driver's string of that name through glGetString, as PutInfoText.
void PutInfoString(const char16_t* label, GLenum name);

// How a limit is shown: one integer, one float, or a range of two floats.
enum class InfoLimitKind { Integer, Float, Range };
// "<label>: <value>" from glGetIntegerv or glGetFloatv; "<label>: 不支持" when the driver does not
// know the query.
void PutInfoLimit(const char16_t* label, GLenum query, InfoLimitKind kind);

}  // namespace qel

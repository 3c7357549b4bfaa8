/*
 * Records OpenGL calls in two ways and forwards each call to the real function. The fixed-function
 * entry points are defined here with C linkage, so they take the place of libGL's and reach
 * libGL's through dlsym with RTLD_NEXT. The loader's function pointers are swapped for recording
 * functions by the constructor and restored by the destructor. Every recording function goes
 * through GLRecorder::Record, which appends only while a recorder is current, so calls outside a
 * recorder's life still reach the driver but leave no trace.
 */
#include "support/GLRecorder.h"

#include <GL/glew.h>
#include <dlfcn.h>

#include <cassert>

namespace qel::test {

namespace {

// The live recorder, or null. The constructor asserts that none is current before taking its
// place.
GLRecorder* current = nullptr;

// The driver's own function of that name: the next definition after this program's.
template <class F>
F Real(const char* name) {
    // RTLD_NEXT skips this program's own definition, so the lookup cannot return the recording
    // function itself. The assert checks only in debug builds.
    void* symbol = dlsym(RTLD_NEXT, name);
    assert(symbol != nullptr);
    return reinterpret_cast<F>(symbol);
}

// The loader's variables in place while recording, and what they held before.
struct Swapped {
    PFNGLACTIVETEXTUREPROC active_texture;
    PFNGLBINDBUFFERPROC bind_buffer;
    PFNGLDELETEBUFFERSPROC delete_buffers;
    PFNGLUSEPROGRAMPROC use_program;
    PFNGLDELETEPROGRAMPROC delete_program;
};
// Kept at namespace scope because the recording functions are plain function pointers with no
// other way to reach what they replaced.
Swapped saved{};

void GLAPIENTRY RecordActiveTexture(GLenum texture) {
    GLRecorder::Record(Call("glActiveTexture", texture));
    if (saved.active_texture != nullptr) saved.active_texture(texture);
}
void GLAPIENTRY RecordBindBuffer(GLenum target, GLuint buffer) {
    GLRecorder::Record(Call("glBindBuffer", target, buffer));
    if (saved.bind_buffer != nullptr) saved.bind_buffer(target, buffer);
}
void GLAPIENTRY RecordDeleteBuffers(GLsizei n, const GLuint* buffers) {
    // Only the count and the first name are kept. With n of 0 or less, the array is not read and 0
    // is recorded.
    GLRecorder::Record(Call("glDeleteBuffers", n, n > 0 ? buffers[0] : 0));
    if (saved.delete_buffers != nullptr) saved.delete_buffers(n, buffers);
}
void GLAPIENTRY RecordUseProgram(GLuint program) {
    GLRecorder::Record(Call("glUseProgram", program));
    if (saved.use_program != nullptr) saved.use_program(program);
}
void GLAPIENTRY RecordDeleteProgram(GLuint program) {
    GLRecorder::Record(Call("glDeleteProgram", program));
    if (saved.delete_program != nullptr) saved.delete_program(program);
}

}  // namespace

// Prints a call as its name and arguments, for example glBindTexture(3553, 7), for failure
// messages.
std::ostream& operator<<(std::ostream& out, const GLCall& call) {
    out << call.name << '(';
    for (std::size_t i = 0; i < call.args.size(); ++i) out << (i ? ", " : "") << call.args[i];
    return out << ')';
}

GLRecorder::GLRecorder() {
    assert(current == nullptr);
    current = this;
    // The pointers are saved before they are overwritten, so the destructor puts back exactly
    // these.
    saved = {glActiveTexture, glBindBuffer, glDeleteBuffers, glUseProgram, glDeleteProgram};
    glActiveTexture = RecordActiveTexture;
    glBindBuffer = RecordBindBuffer;
    glDeleteBuffers = RecordDeleteBuffers;
    glUseProgram = RecordUseProgram;
    glDeleteProgram = RecordDeleteProgram;
}

GLRecorder::~GLRecorder() {
    glActiveTexture = saved.active_texture;
    glBindBuffer = saved.bind_buffer;
    glDeleteBuffers = saved.delete_buffers;
    glUseProgram = saved.use_program;
    glDeleteProgram = saved.delete_program;
    current = nullptr;
}

std::vector<GLCall> GLRecorder::Calls(const std::string& name) const {
    std::vector<GLCall> calls;
    for (const GLCall& call : calls_)
        if (call.name == name) calls.push_back(call);
    return calls;
}

// Static so that the recording functions can call it without a recorder in hand.
void GLRecorder::Record(GLCall call) {
    if (current != nullptr) current->calls_.push_back(std::move(call));
}

}  // namespace qel::test

// The OpenGL 1.1 functions of the engine, defined in the test program so that they stand in for
// libGL's: each records, then calls libGL's own.
using qel::test::Call;
using qel::test::GLRecorder;
using qel::test::Real;

// Defines one forwarding function. It records the name and the listed values, which may differ
// from the forwarded arguments, then calls libGL's function through a pointer looked up on the
// first call and kept in a function-local static. __VA_OPT__ drops the comma when nothing is
// recorded, as for glPushMatrix.
#define KQ_FORWARD(name, params, args, ...)                                   \
    extern "C" void GLAPIENTRY name params {                                   \
        GLRecorder::Record(Call(#name __VA_OPT__(, ) __VA_ARGS__));            \
        static auto real = Real<void(GLAPIENTRY*) params>(#name);             \
        real args;                                                             \
    }

// glDrawElements records its index pointer as an integer, so an offset into a bound buffer shows
// as its number. The texture uploads leave out border and pixels.
KQ_FORWARD(glEnable, (GLenum cap), (cap), cap)
KQ_FORWARD(glDisable, (GLenum cap), (cap), cap)
KQ_FORWARD(glBindTexture, (GLenum target, GLuint texture), (target, texture), target, texture)
KQ_FORWARD(glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures), n,
           n > 0 ? textures[0] : 0)
KQ_FORWARD(glBlendFunc, (GLenum source, GLenum destination), (source, destination), source,
           destination)
KQ_FORWARD(glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height), x,
           y, width, height)
KQ_FORWARD(glMatrixMode, (GLenum mode), (mode), mode)
KQ_FORWARD(glPushMatrix, (), ())
KQ_FORWARD(glPopMatrix, (), ())
KQ_FORWARD(glLoadIdentity, (), ())
KQ_FORWARD(glLineWidth, (GLfloat width), (width), width)
KQ_FORWARD(glHint, (GLenum target, GLenum mode), (target, mode), target, mode)
KQ_FORWARD(glEnableClientState, (GLenum array), (array), array)
KQ_FORWARD(glDisableClientState, (GLenum array), (array), array)
KQ_FORWARD(glDepthMask, (GLboolean flag), (flag), flag)
KQ_FORWARD(glPixelStorei, (GLenum name, GLint value), (name, value), name, value)
KQ_FORWARD(glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count), mode,
           first, count)
KQ_FORWARD(glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),
           (mode, count, type, indices), mode, count, type,
           reinterpret_cast<std::uintptr_t>(indices))
KQ_FORWARD(glTexParameteri, (GLenum target, GLenum name, GLint value), (target, name, value), target, name,
           value)
KQ_FORWARD(glTexImage1D,
           (GLenum target, GLint level, GLint internal, GLsizei width, GLint border, GLenum format,
            GLenum type, const void* pixels),
           (target, level, internal, width, border, format, type, pixels), target, level, internal, width,
           format, type)
KQ_FORWARD(glTexImage2D,
           (GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height, GLint border,
            GLenum format, GLenum type, const void* pixels),
           (target, level, internal, width, height, border, format, type, pixels), target, level, internal,
           width, height, format, type)
KQ_FORWARD(glTexSubImage2D,
           (GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
            GLenum type, const void* pixels),
           (target, level, x, y, width, height, format, type, pixels), target, level, x, y, width, height,
           format, type)
KQ_FORWARD(glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), x, y, z)
KQ_FORWARD(glScalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), x, y, z)

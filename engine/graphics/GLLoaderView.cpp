/*
 * Implements the loader view over GLEW. Flag and extension-string checks forward to GLEW's
 * lookups. Entry-point reads and writes go through a fixed table that pairs each entry point's
 * name with the address of the GLEW variable behind it. FindEntry scans that table for an exact
 * name, and GetEntry, SetEntry and Knows all go through it. So a name outside the table reads as
 * null, is ignored when set and is not known. GetGlewLoaderView hands out one shared view, and
 * InitGLLoader fills the variables the table reaches.
 */
#include "engine/graphics/GLLoaderView.h"

#include <cstring>
#include <string_view>

namespace qel {

namespace {

// GLEW keeps each entry point in a variable of its own function-pointer type, behind a macro of
// the entry point's name; the table reaches them by that name. Values are copied with memcpy,
// since the variables are of other types than GLProc.
struct Entry {
    // The entry point's name as written in code, such as "glActiveTexture".
    const char* name;
    // Address of GLEW's pointer variable for the entry point, not the function itself; reading
    // through it gives whatever is loaded at that moment.
    void* variable;
};

// The # operator stringizes the argument without expanding it, so #name gives the spelled name.
// The argument in &name is macro-expanded through GLEW's macro to the variable it stands for.
// KQ_ENTRY(glBindBuffer) thus pairs "glBindBuffer" with GLEW's variable for it.
#define KQ_ENTRY(name) Entry{#name, reinterpret_cast<void*>(&name)}

// Core, ARB and EXT spellings each have an entry of their own, so setting one spelling writes only
// that entry's variable. Only names listed here can be read or written through the view, and
// adding an entry point takes one more KQ_ENTRY item.
const Entry kEntries[] = {
    KQ_ENTRY(glActiveTexture), KQ_ENTRY(glClientActiveTexture), KQ_ENTRY(glMultiTexCoord1d),
    KQ_ENTRY(glMultiTexCoord1dv), KQ_ENTRY(glMultiTexCoord1f), KQ_ENTRY(glMultiTexCoord1fv),
    KQ_ENTRY(glMultiTexCoord1i), KQ_ENTRY(glMultiTexCoord1iv), KQ_ENTRY(glMultiTexCoord1s),
    KQ_ENTRY(glMultiTexCoord1sv), KQ_ENTRY(glMultiTexCoord2d), KQ_ENTRY(glMultiTexCoord2dv),
    KQ_ENTRY(glMultiTexCoord2f), KQ_ENTRY(glMultiTexCoord2fv), KQ_ENTRY(glMultiTexCoord2i),
    KQ_ENTRY(glMultiTexCoord2iv), KQ_ENTRY(glMultiTexCoord2s), KQ_ENTRY(glMultiTexCoord2sv),
    KQ_ENTRY(glMultiTexCoord3d), KQ_ENTRY(glMultiTexCoord3dv), KQ_ENTRY(glMultiTexCoord3f),
    KQ_ENTRY(glMultiTexCoord3fv), KQ_ENTRY(glMultiTexCoord3i), KQ_ENTRY(glMultiTexCoord3iv),
    KQ_ENTRY(glMultiTexCoord3s), KQ_ENTRY(glMultiTexCoord3sv), KQ_ENTRY(glMultiTexCoord4d),
    KQ_ENTRY(glMultiTexCoord4dv), KQ_ENTRY(glMultiTexCoord4f), KQ_ENTRY(glMultiTexCoord4fv),
    KQ_ENTRY(glMultiTexCoord4i), KQ_ENTRY(glMultiTexCoord4iv), KQ_ENTRY(glMultiTexCoord4s),
    KQ_ENTRY(glMultiTexCoord4sv), KQ_ENTRY(glActiveTextureARB), KQ_ENTRY(glClientActiveTextureARB),
    KQ_ENTRY(glMultiTexCoord1dARB), KQ_ENTRY(glMultiTexCoord1dvARB), KQ_ENTRY(glMultiTexCoord1fARB),
    KQ_ENTRY(glMultiTexCoord1fvARB), KQ_ENTRY(glMultiTexCoord1iARB),
    KQ_ENTRY(glMultiTexCoord1ivARB), KQ_ENTRY(glMultiTexCoord1sARB),
    KQ_ENTRY(glMultiTexCoord1svARB), KQ_ENTRY(glMultiTexCoord2dARB),
    KQ_ENTRY(glMultiTexCoord2dvARB), KQ_ENTRY(glMultiTexCoord2fARB),
    KQ_ENTRY(glMultiTexCoord2fvARB), KQ_ENTRY(glMultiTexCoord2iARB),
    KQ_ENTRY(glMultiTexCoord2ivARB), KQ_ENTRY(glMultiTexCoord2sARB),
    KQ_ENTRY(glMultiTexCoord2svARB), KQ_ENTRY(glMultiTexCoord3dARB),
    KQ_ENTRY(glMultiTexCoord3dvARB), KQ_ENTRY(glMultiTexCoord3fARB),
    KQ_ENTRY(glMultiTexCoord3fvARB), KQ_ENTRY(glMultiTexCoord3iARB),
    KQ_ENTRY(glMultiTexCoord3ivARB), KQ_ENTRY(glMultiTexCoord3sARB),
    KQ_ENTRY(glMultiTexCoord3svARB), KQ_ENTRY(glMultiTexCoord4dARB),
    KQ_ENTRY(glMultiTexCoord4dvARB), KQ_ENTRY(glMultiTexCoord4fARB),
    KQ_ENTRY(glMultiTexCoord4fvARB), KQ_ENTRY(glMultiTexCoord4iARB),
    KQ_ENTRY(glMultiTexCoord4ivARB), KQ_ENTRY(glMultiTexCoord4sARB),
    KQ_ENTRY(glMultiTexCoord4svARB), KQ_ENTRY(glFogCoordPointer), KQ_ENTRY(glFogCoordd),
    KQ_ENTRY(glFogCoorddv), KQ_ENTRY(glFogCoordf), KQ_ENTRY(glFogCoordfv),
    KQ_ENTRY(glFogCoordPointerEXT), KQ_ENTRY(glFogCoorddEXT), KQ_ENTRY(glFogCoorddvEXT),
    KQ_ENTRY(glFogCoordfEXT), KQ_ENTRY(glFogCoordfvEXT), KQ_ENTRY(glPointParameterf),
    KQ_ENTRY(glPointParameterfv), KQ_ENTRY(glPointParameteri), KQ_ENTRY(glPointParameteriv),
    KQ_ENTRY(glPointParameterfARB), KQ_ENTRY(glPointParameterfvARB), KQ_ENTRY(glPointParameterfEXT),
    KQ_ENTRY(glPointParameterfvEXT), KQ_ENTRY(glBindBuffer), KQ_ENTRY(glBufferData),
    KQ_ENTRY(glBufferSubData), KQ_ENTRY(glDeleteBuffers), KQ_ENTRY(glGenBuffers),
    KQ_ENTRY(glGetBufferParameteriv), KQ_ENTRY(glGetBufferPointerv), KQ_ENTRY(glGetBufferSubData),
    KQ_ENTRY(glIsBuffer), KQ_ENTRY(glMapBuffer), KQ_ENTRY(glUnmapBuffer), KQ_ENTRY(glBindBufferARB),
    KQ_ENTRY(glBufferDataARB), KQ_ENTRY(glBufferSubDataARB), KQ_ENTRY(glDeleteBuffersARB),
    KQ_ENTRY(glGenBuffersARB), KQ_ENTRY(glGetBufferParameterivARB),
    KQ_ENTRY(glGetBufferPointervARB), KQ_ENTRY(glGetBufferSubDataARB), KQ_ENTRY(glIsBufferARB),
    KQ_ENTRY(glMapBufferARB), KQ_ENTRY(glUnmapBufferARB), KQ_ENTRY(glBindFramebuffer),
    KQ_ENTRY(glBindRenderbuffer), KQ_ENTRY(glCheckFramebufferStatus),
    KQ_ENTRY(glDeleteFramebuffers), KQ_ENTRY(glDeleteRenderbuffers),
    KQ_ENTRY(glFramebufferRenderbuffer), KQ_ENTRY(glFramebufferTexture1D),
    KQ_ENTRY(glFramebufferTexture2D), KQ_ENTRY(glFramebufferTexture3D), KQ_ENTRY(glGenFramebuffers),
    KQ_ENTRY(glGenRenderbuffers), KQ_ENTRY(glGenerateMipmap),
    KQ_ENTRY(glGetFramebufferAttachmentParameteriv), KQ_ENTRY(glGetRenderbufferParameteriv),
    KQ_ENTRY(glIsFramebuffer), KQ_ENTRY(glIsRenderbuffer), KQ_ENTRY(glRenderbufferStorage),
    KQ_ENTRY(glBlitFramebuffer), KQ_ENTRY(glFramebufferTextureLayer),
    KQ_ENTRY(glRenderbufferStorageMultisample), KQ_ENTRY(glBindFramebufferEXT),
    KQ_ENTRY(glBindRenderbufferEXT), KQ_ENTRY(glCheckFramebufferStatusEXT),
    KQ_ENTRY(glDeleteFramebuffersEXT), KQ_ENTRY(glDeleteRenderbuffersEXT),
    KQ_ENTRY(glFramebufferRenderbufferEXT), KQ_ENTRY(glFramebufferTexture1DEXT),
    KQ_ENTRY(glFramebufferTexture2DEXT), KQ_ENTRY(glFramebufferTexture3DEXT),
    KQ_ENTRY(glGenFramebuffersEXT), KQ_ENTRY(glGenRenderbuffersEXT), KQ_ENTRY(glGenerateMipmapEXT),
    KQ_ENTRY(glGetFramebufferAttachmentParameterivEXT), KQ_ENTRY(glGetRenderbufferParameterivEXT),
    KQ_ENTRY(glIsFramebufferEXT), KQ_ENTRY(glIsRenderbufferEXT), KQ_ENTRY(glRenderbufferStorageEXT),
    KQ_ENTRY(glBlitFramebufferEXT), KQ_ENTRY(glRenderbufferStorageMultisampleEXT),
    KQ_ENTRY(glBindAttribLocation), KQ_ENTRY(glGetActiveAttrib), KQ_ENTRY(glGetAttribLocation),
    KQ_ENTRY(glBindAttribLocationARB), KQ_ENTRY(glGetActiveAttribARB),
    KQ_ENTRY(glGetAttribLocationARB), KQ_ENTRY(glBeginQuery), KQ_ENTRY(glDeleteQueries),
    KQ_ENTRY(glEndQuery), KQ_ENTRY(glGenQueries), KQ_ENTRY(glGetQueryObjectiv),
    KQ_ENTRY(glGetQueryObjectuiv), KQ_ENTRY(glGetQueryiv), KQ_ENTRY(glIsQuery),
    KQ_ENTRY(glBeginQueryARB), KQ_ENTRY(glDeleteQueriesARB), KQ_ENTRY(glEndQueryARB),
    KQ_ENTRY(glGenQueriesARB), KQ_ENTRY(glGetQueryObjectivARB), KQ_ENTRY(glGetQueryObjectuivARB),
    KQ_ENTRY(glGetQueryivARB), KQ_ENTRY(glIsQueryARB), KQ_ENTRY(glGetShaderiv),
    KQ_ENTRY(glGetProgramiv), KQ_ENTRY(glGetShaderInfoLog), KQ_ENTRY(glGetProgramInfoLog),
    KQ_ENTRY(glCreateShader), KQ_ENTRY(glShaderSource), KQ_ENTRY(glCompileShader),
    KQ_ENTRY(glCreateProgram), KQ_ENTRY(glAttachShader), KQ_ENTRY(glLinkProgram),
    KQ_ENTRY(glUseProgram), KQ_ENTRY(glDetachShader), KQ_ENTRY(glDeleteProgram),
    KQ_ENTRY(glGetUniformLocation), KQ_ENTRY(glGetUniformfv), KQ_ENTRY(glGetUniformiv),
    KQ_ENTRY(glUniform1f), KQ_ENTRY(glUniform1fv), KQ_ENTRY(glUniform1i), KQ_ENTRY(glUniform1iv),
    KQ_ENTRY(glUniform2f), KQ_ENTRY(glUniform2fv), KQ_ENTRY(glUniform2i), KQ_ENTRY(glUniform2iv),
    KQ_ENTRY(glUniform3f), KQ_ENTRY(glUniform3fv), KQ_ENTRY(glUniform3i), KQ_ENTRY(glUniform3iv),
    KQ_ENTRY(glUniform4f), KQ_ENTRY(glUniform4fv), KQ_ENTRY(glUniform4i), KQ_ENTRY(glUniform4iv),
    KQ_ENTRY(glUniformMatrix2fv), KQ_ENTRY(glUniformMatrix3fv), KQ_ENTRY(glUniformMatrix4fv),
    KQ_ENTRY(glDeleteShader), KQ_ENTRY(glGetObjectParameterivARB), KQ_ENTRY(glGetInfoLogARB),
    KQ_ENTRY(glCreateShaderObjectARB), KQ_ENTRY(glCreateProgramObjectARB),
    KQ_ENTRY(glAttachObjectARB), KQ_ENTRY(glUseProgramObjectARB), KQ_ENTRY(glDetachObjectARB),
    KQ_ENTRY(glDeleteObjectARB), KQ_ENTRY(glShaderSourceARB), KQ_ENTRY(glCompileShaderARB),
    KQ_ENTRY(glLinkProgramARB), KQ_ENTRY(glGetUniformLocationARB), KQ_ENTRY(glGetUniformfvARB),
    KQ_ENTRY(glGetUniformivARB), KQ_ENTRY(glUniform1fARB), KQ_ENTRY(glUniform1fvARB),
    KQ_ENTRY(glUniform1iARB), KQ_ENTRY(glUniform1ivARB), KQ_ENTRY(glUniform2fARB),
    KQ_ENTRY(glUniform2fvARB), KQ_ENTRY(glUniform2iARB), KQ_ENTRY(glUniform2ivARB),
    KQ_ENTRY(glUniform3fARB), KQ_ENTRY(glUniform3fvARB), KQ_ENTRY(glUniform3iARB),
    KQ_ENTRY(glUniform3ivARB), KQ_ENTRY(glUniform4fARB), KQ_ENTRY(glUniform4fvARB),
    KQ_ENTRY(glUniform4iARB), KQ_ENTRY(glUniform4ivARB), KQ_ENTRY(glUniformMatrix2fvARB),
    KQ_ENTRY(glUniformMatrix3fvARB), KQ_ENTRY(glUniformMatrix4fvARB), KQ_ENTRY(glMultiDrawArrays),
    KQ_ENTRY(glMultiDrawElements), KQ_ENTRY(glMultiDrawArraysEXT), KQ_ENTRY(glMultiDrawElementsEXT),
};

#undef KQ_ENTRY

// Copying sizeof(GLProc) bytes into and out of each variable is whole only if the entry-point
// pointer types are as wide as GLProc; one type is checked here to stand for them.
static_assert(sizeof(PFNGLACTIVETEXTUREPROC) == sizeof(GLProc), "entry points share one size");

// A linear scan of the whole table on each call, with nothing cached; a null name returns null
// before any comparison.
const Entry* FindEntry(const char* name) {
    if (name == nullptr) return nullptr;
    std::string_view wanted(name);
    // The string_view comparison is exact and case-sensitive, so "glactivetexture" finds nothing.
    for (const Entry& entry : kEntries)
        if (wanted == entry.name) return &entry;
    return nullptr;
}

}  // namespace

bool GlewLoaderView::HasFlag(const char* name) const {
    // glewIsSupported also takes several space-separated names and then answers for all of them
    // together. A null name is refused here before reaching GLEW.
    return name != nullptr && glewIsSupported(name) == GL_TRUE;
}

bool GlewLoaderView::HasExtensionString(const char* name) const {
    // GLEW searches the driver's extension string itself, so this can be true for an extension
    // GLEW has no flag for.
    return name != nullptr && glewGetExtension(name) == GL_TRUE;
}

GLProc GlewLoaderView::GetEntry(const char* name) const {
    GLProc entry = nullptr;
    // Copies the pointer's bytes out of the typed variable; an unknown name leaves entry null.
    if (const Entry* found = FindEntry(name)) std::memcpy(&entry, found->variable, sizeof entry);
    return entry;
}

void GlewLoaderView::SetEntry(const char* name, GLProc entry) {
    // Writes straight into GLEW's variable, so every later call through that GLEW name anywhere in
    // the program goes to the new function. An unknown name changes nothing.
    if (const Entry* found = FindEntry(name)) std::memcpy(found->variable, &entry, sizeof entry);
}

const char* GlewLoaderView::GetString(GLenum name) const {
    // glGetString returns unsigned bytes, and the cast changes only the pointer type; a null
    // result stays null.
    return reinterpret_cast<const char*>(glGetString(name));
}

void GlewLoaderView::GetIntegerv(GLenum name, GLint* values) const { glGetIntegerv(name, values); }

// Not const because reading the GL error flag clears it.
GLenum GlewLoaderView::GetError() { return glGetError(); }

// True for exactly the names the table lists, whatever is loaded into them; GetEntry can still
// return null for a known name.
bool GlewLoaderView::Knows(const char* name) { return FindEntry(name) != nullptr; }

GlewLoaderView& GetGlewLoaderView() {
    // A function-local static, made once on the first call; the view holds no state of its own.
    static GlewLoaderView view;
    return view;
}

// Must run with a context current; this fills the entry-point variables the table reaches.
GLenum InitGLLoader() { return glewInit(); }

}  // namespace qel

#pragma once
// What the capability probe reads from, and writes into, the extension loader: the version and
// extension flags, the extension-string lookup, the entry-point variables by name and the few GL
// queries it makes. The real view sits over GLEW on the current context; tests hand the probe a
// view of a driver of their own. Main thread only.
#include <GL/glew.h>

namespace qel {

// Any entry point, stored in a loader variable of its own type.
using GLProc = void (*)();

class GLLoaderView {
public:
    virtual ~GLLoaderView() = default;

    // The loader's flag of a version ("GL_VERSION_1_3") or an extension ("GL_ARB_multitexture").
    virtual bool HasFlag(const char* name) const = 0;
    // True when the driver's extension string names the extension (whether or not the loader
    // knows it).
    virtual bool HasExtensionString(const char* name) const = 0;
    // The entry-point variable of that name ("glActiveTextureARB"); null when unloaded or unknown.
    virtual GLProc GetEntry(const char* name) const = 0;
    // Sets the variable of that name; a name the loader has no variable for is ignored.
    virtual void SetEntry(const char* name, GLProc entry) = 0;

    virtual const char* GetString(GLenum name) const = 0;
    virtual void GetIntegerv(GLenum name, GLint* values) const = 0;
    virtual GLenum GetError() = 0;
};

// The view over GLEW's flags and variables, valid once InitGLLoader succeeded.
class GlewLoaderView : public GLLoaderView {
public:
    bool HasFlag(const char* name) const override;
    bool HasExtensionString(const char* name) const override;
    GLProc GetEntry(const char* name) const override;
    void SetEntry(const char* name, GLProc entry) override;
    const char* GetString(GLenum name) const override;
    void GetIntegerv(GLenum name, GLint* values) const override;
    GLenum GetError() override;

    // True when GLEW has a variable of that name that this view reaches.
    static bool Knows(const char* name);
};

GlewLoaderView& GetGlewLoaderView();

// Loads the version and extension entry points for the current context (glewInit). Returns
// GLEW's code: GLEW_OK on success.
GLenum InitGLLoader();

}  // namespace qel

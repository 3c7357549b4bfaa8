#pragma once
// Records the OpenGL calls that the engine issues, for tests about which calls are made and in
// what order. While a GLRecorder lives, every call of the functions below is recorded with its
// arguments and then carried out by the real driver, so the context's state stays true.
//
// The OpenGL 1.1 functions come from libGL itself: a test program built with GL_RECORD defines
// them (forwarding to libGL). The functions the extension loader provides are recorded by putting
// recording functions into the loader's variables while the recorder lives. One recorder at a
// time; main thread only.
//
// Recorded: glEnable, glDisable, glBindTexture, glDeleteTextures, glBlendFunc, glScissor,
// glMatrixMode, glPushMatrix, glPopMatrix, glLoadIdentity, glLineWidth, glHint,
// glEnableClientState, glDisableClientState, glDepthMask, glPixelStorei, glDrawArrays,
// glDrawElements, glTexParameteri, glTexImage1D and glTexImage2D (without border and pixels),
// glTexSubImage2D (without pixels), glTranslatef, glScalef; from the loader glActiveTexture, glBindBuffer, glDeleteBuffers, glUseProgram,
// glDeleteProgram.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace qel::test {

struct GLCall {
    std::string name;
    std::vector<double> args;  // integers, enums and floats alike; arrays by their first value

    bool operator==(const GLCall& other) const = default;
};

template <class... Args>
GLCall Call(std::string name, Args... args) {
    return GLCall{std::move(name), {static_cast<double>(args)...}};
}

std::ostream& operator<<(std::ostream& out, const GLCall& call);

class GLRecorder {
public:
    GLRecorder();
    ~GLRecorder();
    GLRecorder(const GLRecorder&) = delete;
    GLRecorder& operator=(const GLRecorder&) = delete;

    const std::vector<GLCall>& Calls() const { return calls_; }
    // The recorded calls of one function, in order.
    std::vector<GLCall> Calls(const std::string& name) const;
    void Clear() { calls_.clear(); }

    // Used by the recording functions.
    static void Record(GLCall call);

private:
    std::vector<GLCall> calls_;
};

}  // namespace qel::test

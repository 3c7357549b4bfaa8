#pragma once
// qel::Shader, a program that can be made current and ended, and qel::GLSL, one shading-language
// program of at most one vertex and one fragment shader: it compiles source texts, links them,
// writes the driver's error texts to the log, makes the program current through the render-state
// cache and sets integer uniforms by name.
//
// Every operation tests the capability probe's GLSL switch (and the vertex and fragment shader
// switches for those parts): without GLSL there is no program, Compile and Use return false and
// the rest does nothing, so the caller takes its other drawing path. The entry points are the core
// names, filled by the probe from OpenGL 2.0 or from the ARB shader extensions (which have no
// glDeleteShader: there the old shader objects stay). Main thread only, with the context current.
#include <GL/glew.h>

#include <cstdint>

#include "engine/core/Object.h"
#include "engine/core/Property.h"

namespace qel {

class Shader : public Object {
public:
    Shader() = default;
    ~Shader() override = default;

    // Makes the program current; false here.
    virtual bool Use();
    // Makes no program current; nothing here.
    virtual void End();
};

class GLSL : public Shader {
public:
    // Marks a shader field that holds no shader.
    static constexpr uint32_t kNoShader = 0xFFFFFFFFu;

    // Creates the program object (0 without GLSL).
    GLSL();
    // Frees the shaders and deletes the program; the render-state cache forgets it first when it
    // is current.
    ~GLSL() override;

    // Compiles the two terminated 8-bit sources (null: no shader of that kind), replacing the
    // shaders of an earlier compile, attaches them and links the program again. The driver's
    // compile and link texts of a failure go to the log. True when every compile and the link
    // succeeded; false without GLSL or when one failed.
    bool Compile(const char* vertex_source, const char* fragment_source);
    // Compile without a vertex shader.
    bool CompileFragment(const char* fragment_source);

    // UseProgram of the program; false without GLSL.
    bool Use() override;
    // UnuseProgram.
    void End() override;

    // glUniform1i at the location of name (8-bit); the program must be current. A name the program
    // does not use is ignored by OpenGL.
    void SetUniform1i(const char* name, int32_t value);

    // Detaches both shaders from the program and deletes them (where the driver can).
    void FreeShaders();

    uint32_t GetProgram() const { return program_; }
    uint32_t GetVertexShader() const { return vertex_shader_; }
    uint32_t GetFragmentShader() const { return fragment_shader_; }

    Property<const uint32_t> Program;

private:
    // One shader of the kind made, compiled, reported and attached; false when it did not compile.
    bool AddShader(GLenum kind, const char* source, uint32_t& field);

    uint32_t program_ = 0;
    uint32_t vertex_shader_ = kNoShader;
    uint32_t fragment_shader_ = kNoShader;
};

}  // namespace qel

#pragma once
// BGFUDA: a full-canvas gradient of 13 opaque coloured vertices in 16 triangles (a dark centre,
// four inner points at the quarter positions, the eight points of the border), drawn by the
// background manager over its layers and under its other effects. The positions are those of the
// canvas size when the mesh is made. Main thread only; Draw needs the context current.
#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <vector>

namespace avg {

class BGFUDA {
public:
    // x, y in canvas pixels, then r, g, b, a.
    using Vertex = std::array<float, 6>;

    // Type 1 is the blue mesh, type 2 the purple one; callers pass only these (IsMeshType).
    explicit BGFUDA(int32_t type);

    static bool IsMeshType(int32_t type) { return type == 1 || type == 2; }

    void Update() {}
    // Untextured (whatever the layers left bound), blended, immediate mode.
    void Draw() const;

    std::vector<Vertex> vertices;
    std::vector<int32_t> indices;
    int32_t vertex_count = 13;
    int32_t index_count = 48;
    GLenum primitive = GL_TRIANGLES;
};

}  // namespace avg

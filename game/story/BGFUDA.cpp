/*
 * Builds a full-canvas gradient mesh once and draws it each frame as untextured, blended triangles
 * in immediate mode. The constructor scales each of the 13 fractional positions by the canvas size
 * read at that moment. It gives the centre vertex black, the four quarter points the inner colour
 * and the border points the outer colour. Draw walks the index list, so a vertex is sent once for
 * every triangle that uses it.
 */
#include "game/story/BGFUDA.h"

#include "engine/graphics/RenderState.h"

namespace avg {

namespace {

// Position factors of the canvas size, vertex by vertex.
constexpr float kPlaces[13][2] = {{0, 0},       {0.5f, 0},     {1, 0},        {0, 0.5f},   {0.5f, 0.5f},
                                  {1, 0.5f},    {0, 1},        {0.5f, 1},     {1, 1},      {0.25f, 0.25f},
                                  {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};

// Sixteen triangles as index triples into kPlaces. Eight join a quarter point to a canvas corner
// and that corner's two edge midpoints. The other eight join the centre (4) to a quarter point and
// the same midpoints.
constexpr int32_t kTriangles[48] = {9, 0, 1, 9, 0, 3, 10, 2, 1, 10, 2, 5, 11, 6, 3, 11, 6, 7,
                                    12, 8, 7, 12, 8, 5, 4, 9, 3, 4, 9, 1, 4, 10, 1, 4, 10, 5,
                                    4, 11, 3, 4, 11, 7, 4, 12, 7, 4, 12, 5};

struct MeshColours {
    float outer[3];
    float inner[3];
};

constexpr MeshColours kBlue = {{0, 0, 0.75f}, {0, 0, 0.5f}};
constexpr MeshColours kPurple = {{0.3515625f, 0.140625f, 0.5703125f}, {0.234375f, 0.09375f, 0.38020799f}};

}  // namespace

BGFUDA::BGFUDA(int32_t type) {
    // Any type other than 2 gets the blue colours, not only type 1.
    const MeshColours& colours = type == 2 ? kPurple : kBlue;
    const float w = float(qel::GetCanvasWidth());
    const float h = float(qel::GetCanvasHeight());
    vertices.resize(size_t(vertex_count));
    for (int32_t i = 0; i < vertex_count; ++i) {
        // Vertex 4 (the centre) keeps the zero colour of the initializer below, so it is opaque
        // black.
        const float* colour = i == 4 ? nullptr : i >= 9 ? colours.inner : colours.outer;
        Vertex& v = vertices[size_t(i)];
        v = {w * kPlaces[i][0], h * kPlaces[i][1], 0, 0, 0, 1};
        if (colour != nullptr) {
            v[2] = colour[0];
            v[3] = colour[1];
            v[4] = colour[2];
        }
    }
    // Copies index_count entries from kTriangles; the default of 48 is the whole table.
    indices.assign(kTriangles, kTriangles + index_count);
}

void BGFUDA::Draw() const {
    qel::UnbindAllTextures();
    qel::SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(primitive);
    for (int32_t index : indices) {
        const Vertex& v = vertices[size_t(index)];
        glColor4f(v[2], v[3], v[4], v[5]);
        glVertex2f(v[0], v[1]);
    }
    glEnd();
}

}  // namespace avg

/*
 * Keeps the four corner vertices of a textured quad. Each Update turns them about the vertical
 * line through the centre by the time elapsed since the previous Update. Draw then renders them
 * with depth testing inside the effect view.
 */
#include "game/story/Rotate3D.h"

#include <GL/glew.h>

#include <cmath>
#include <numbers>

#include "engine/core/String.h"
#include "engine/graphics/RenderState.h"
#include "game/story/EffectView.h"
#include "game/story/PictureLoaders.h"
#include "game/story/StoryClock.h"

namespace avg {

Rotate3D::Rotate3D(const char16_t* picture_name, float x, float y, float z, float width, float height,
                   float speed_value)
    : speed(speed_value), centre{x, y, z} {
    qel::String path = qel::String(u"BGI\\") + picture_name + u".TEX";
    texture = LoadTexture2D(path.GetText(), 0);
    // The quad lies at height y, with width along x and height along z; x = 0 and width 200 give
    // corners at -100 and 100.
    const float w = width / 2, h = height / 2;
    const float corners[4][3] = {{x - w, y, z + h}, {x + w, y, z + h}, {x + w, y, z - h}, {x - w, y, z - h}};
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k) vertices[i][k] = corners[i][k];
    }
}

Rotate3D::~Rotate3D() = default;

void Rotate3D::Update() {
    const double now = GetStoryTime();
    if (!started) {
        started = true;
        clock = now;
        return;
    }
    // Degrees are speed x 100 per second, converted to radians. Speed 0.9 over 0.1 s gives 9
    // degrees, about 0.157.
    const double a = (now - clock) * double(speed) * 100.0 * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    for (float* v : vertices) {
        // Each step rotates the current corners, not the starting ones, and only in the xz plane;
        // y stays as built.
        const double dx = double(v[0]) - centre[0];
        const double dz = double(v[2]) - centre[2];
        v[0] = float(centre[0] + dx * c + dz * s);
        v[2] = float(centre[2] + dz * c - dx * s);
    }
    clock = now;
}

void Rotate3D::Draw() {
    if (!texture || texture->GetWidth() <= 0 || texture->GetHeight() <= 0) return;
    BeginEffectView(0, float(qel::GetCanvasHeight()), -float(qel::GetCanvasWidth()), centre[0], centre[1], centre[2]);
    // The only picture drawn with the depth test: the frame clear leaves depth alone, so the
    // buffer is cleared here, just before the quad is tested against it.
    qel::EnableDepthMask();
    glClear(GL_DEPTH_BUFFER_BIT);
    texture->Use();
    UseEffectBlend();
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        glTexCoord2f(tex_coords[i][0], tex_coords[i][1]);
        glVertex3f(vertices[i][0], vertices[i][1], vertices[i][2]);
    }
    glEnd();
    EndEffectView();
}

}  // namespace avg

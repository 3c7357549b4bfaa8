/*
 * Sets up and tears down the perspective camera used by the character effects, fixes their blend
 * mode, and tests whether a moving point has gone past its target in 3D or 2D. BeginEffectView and
 * EndEffectView must be called in pairs, because each pushes or pops both matrix stacks. The two
 * pass tests share one cosine check.
 */
#include "game/story/EffectView.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>

#include "engine/core/Geometry.h"
#include "engine/graphics/Projection.h"
#include "engine/graphics/RenderState.h"

namespace avg {

namespace {

// Passed means the cosine of the angle between the velocity and the vector to the target lies in
// [-1, 0). Example: velocity (1,0,0), position x 6 and target x 5 give dot -1, lengths 1 and
// cosine -1, so the mover has passed; at position x 4 the cosine is 1, so it has not. A zero or
// NaN product of lengths returns false.
bool PassedByCosine(float dot, float lengths) {
    if (!(lengths > 0)) return false;
    // Rounding can put the cosine of opposite vectors just below -1; such a mover has passed.
    const float c = std::max(dot / lengths, -1.0f);
    return c >= -1 && c < 0;
}

}  // namespace

void BeginEffectView(float eye_x, float eye_y, float eye_z, float centre_x, float centre_y, float centre_z) {
    qel::PushMatrix(GL_PROJECTION);
    qel::PushMatrix(GL_MODELVIEW);
    // The aspect is the window's real ratio: an integer quotient would squeeze a 4:3 view square.
    const int height = qel::GetWindowHeight();
    // A window height of 0 falls back to aspect 1 rather than dividing by zero.
    const float aspect = height > 0 ? float(qel::GetWindowWidth()) / float(height) : 1.0f;
    qel::SetPerspective3D(45.0f, aspect, 10.0f, 10000.0f);
    qel::SetMatrixMode(GL_MODELVIEW);
    gluLookAt(eye_x, eye_y, eye_z, centre_x, centre_y, centre_z, 0, 1, 0);
}

void EndEffectView() {
    qel::SetOrtho2D(float(qel::GetWindowWidth()), float(qel::GetWindowHeight()));
    qel::PopMatrix(GL_MODELVIEW);
    qel::PopMatrix(GL_PROJECTION);
}

void UseEffectBlend() { qel::SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }

bool HasPassed3(const float velocity[3], const float target[3], const float position[3]) {
    const float dx = target[0] - position[0], dy = target[1] - position[1], dz = target[2] - position[2];
    const float dot = qel::VectorDot3(velocity[0], velocity[1], velocity[2], dx, dy, dz);
    return PassedByCosine(dot, qel::VectorLength3(velocity[0], velocity[1], velocity[2]) * qel::VectorLength3(dx, dy, dz));
}

bool HasPassed2(const float velocity[2], const float target[2], const float position[2]) {
    const float dx = target[0] - position[0], dy = target[1] - position[1];
    const float dot = qel::VectorDot2(velocity[0], velocity[1], dx, dy);
    return PassedByCosine(dot, qel::VectorLength2(velocity[0], velocity[1]) * qel::VectorLength2(dx, dy));
}

}  // namespace avg

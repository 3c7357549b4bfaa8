/*
 * Sets the fixed-function matrices and state for 2D canvas drawing or a 3D perspective, each
 * starting from identity projection and modelview.
 */
#include "engine/graphics/Projection.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include "engine/graphics/RenderState.h"

namespace qel {

void SetOrtho2D(float width, float height) {
    LoadIdentityMatrix(GL_PROJECTION);
    // Top and bottom are swapped, so y = 0 is the top edge; vertices with z from -1024 to 1024
    // stay inside.
    glOrtho(0, width, height, 0, -1024, 1024);
    LoadIdentityMatrix(GL_MODELVIEW);
    DisableDepthTest();
    DisableCullFace();
    SetCanvasSize(int(width), int(height));
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

void SetPerspective3D(float fovy, float aspect, float near_plane, float far_plane) {
    LoadIdentityMatrix(GL_PROJECTION);
    // Example: an 800 x 600 window gives an aspect of 1.333.
    if (aspect == 0.0f) aspect = float(GetWindowWidth()) / float(GetWindowHeight());
    gluPerspective(fovy, aspect, near_plane, far_plane);
    LoadIdentityMatrix(GL_MODELVIEW);
    glShadeModel(GL_SMOOTH);
    EnableDepthTest();
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Keeps normals unit-length under scaled modelview matrices.
    glEnable(GL_NORMALIZE);
}

void TranslateMatrix(float x, float y, float z) { glTranslatef(x, y, z); }

}  // namespace qel

#pragma once
// The projections of the drawing side: the 2D set-up that makes the canvas the coordinate space
// (origin at the top left, y growing downwards), the 3D perspective set-up of the story's effects,
// and a translation of the current matrix. Main thread only, with the context current.
namespace qel {

// Orthographic canvas of width x height; the canvas size becomes both, truncated to int.
void SetOrtho2D(float width, float height);
// Perspective projection with depth test on; an aspect of exactly 0 takes the window's. The canvas
// stays. Callers return to 2D with SetOrtho2D of the window size.
void SetPerspective3D(float fovy, float aspect, float near_plane, float far_plane);
// glTranslatef on the current matrix.
void TranslateMatrix(float x, float y, float z);

}  // namespace qel

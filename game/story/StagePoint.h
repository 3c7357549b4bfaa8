#pragma once
// The point operations of the stage's pictures and effects: turning and scaling a corner about a
// centre. Computed in double precision, stored back as floats.
#include "engine/core/Geometry.h"

namespace avg {

// Turns the point about (cx, cy) by degrees (positive turns from +x toward +y, which is clockwise
// on the canvas, whose y runs down).
void RotatePoint(qel::Vertex2f& point, float cx, float cy, double degrees);
// Moves the point away from (cx, cy) by the factor (1: unchanged, 0: onto the centre).
void ScalePoint(qel::Vertex2f& point, float cx, float cy, double factor);

}  // namespace avg

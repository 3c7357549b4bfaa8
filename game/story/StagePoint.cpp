/*
 * Turns or scales a point about a centre: it moves the point relative to the centre, transforms it
 * in double precision and moves it back.
 */
#include "game/story/StagePoint.h"

#include <cmath>
#include <numbers>

namespace avg {

void RotatePoint(qel::Vertex2f& point, float cx, float cy, double degrees) {
    double a = degrees * std::numbers::pi / 180.0;
    double c = std::cos(a);
    double s = std::sin(a);
    double x = double(point.x) - cx;
    double y = double(point.y) - cy;
    // At 90 degrees, (1, 0) about the origin goes to (0, 1).
    point.x = float(cx + x * c - y * s);
    point.y = float(cy + x * s + y * c);
}

void ScalePoint(qel::Vertex2f& point, float cx, float cy, double factor) {
    point.x = float(cx + (double(point.x) - cx) * factor);
    point.y = float(cy + (double(point.y) - cy) * factor);
}

}  // namespace avg

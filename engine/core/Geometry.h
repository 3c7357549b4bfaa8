#pragma once
// Points, areas and the small vector and maths helpers of the drawing and layout code. Values are
// floats at rest; arithmetic runs in double and each result is rounded once when stored.
#include "engine/core/Property.h"

namespace qel {

struct Vertex2f {
    float x = 0, y = 0;

    Vertex2f() = default;
    Vertex2f(float x_value, float y_value) : x(x_value), y(y_value) {}
};

// An area of the plane.
class ScopeBase2D {
public:
    virtual ~ScopeBase2D() = default;
    // True when the point lies in the area; the bare area holds no point.
    virtual bool Contains(float x, float y) const;
    // A random point of the area, from the engine's generator.
    virtual void GetRandomPoint(Vertex2f& out) const = 0;
};

// A rectangle: the left and top edges are inside, the right and bottom edges outside. Right and
// Bottom read Left + Width and Top + Height; writing them moves the rectangle and keeps its size.
// A copy is a rectangle of its own: its properties read and write the copy.
class RectScope : public ScopeBase2D {
public:
    RectScope();
    RectScope(float left, float top, float width, float height);
    RectScope(const RectScope& other);
    RectScope& operator=(const RectScope& other);
    ~RectScope() override = default;

    RectScope& Set(float left, float top, float width, float height);
    // Two rectangles are equal when their four edges are.
    bool operator==(const RectScope& other) const {
        return Left == other.Left && Top == other.Top && Width == other.Width && Height == other.Height;
    }

    bool Contains(float x, float y) const override;
    // y first, then x, one draw of GetRandom each: the offsets are whole units below the truncated
    // height and width. Along a side shorter than one unit (or negative) the offset is 0; the draw
    // is still taken, so the sequence does not depend on the size.
    void GetRandomPoint(Vertex2f& out) const override;

    float GetRight() const { return Left + Width; }
    void SetRight(float right) { Left = right - Width; }
    float GetBottom() const { return Top + Height; }
    void SetBottom(float bottom) { Top = bottom - Height; }

    float Left = 0, Top = 0, Width = 0, Height = 0;
    Property<float> Bottom;
    Property<float> Right;

private:
    void BindProperties();
};

// Dot products and lengths of three- and two-float vectors.
float VectorDot3(float ax, float ay, float az, float bx, float by, float bz);
float VectorLength3(float x, float y, float z);
float VectorDot2(float ax, float ay, float bx, float by);
float VectorLength2(float x, float y);
// out (three or two floats) = the vector divided by its length; a vector of length 0 gives the
// zero vector.
void VectorNormalize3(float* out, float x, float y, float z);
void VectorNormalize2(float* out, float x, float y);

void SinCos(double angle, double* sine, double* cosine);
// The angle of (x, y) in radians, -pi to pi.
double Atan2(double y, double x);
double Sqrt(double x);

}  // namespace qel

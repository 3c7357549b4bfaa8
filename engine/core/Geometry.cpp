/*
 * Implements the rectangle area and the vector and maths helpers declared in Geometry.h. Every
 * RectScope constructor binds the Bottom and Right properties to the object being built, and copy
 * assignment only copies the four numbers through Set, so each rectangle's properties keep reading
 * and writing that rectangle. Random points take their offsets from GetRandom through RandomOffset
 * and WholeUnits. The vector helpers widen each float to double, compute, and round the result to
 * float once.
 */
#include "engine/core/Geometry.h"

#include <cmath>
#include <cstdint>

#include "engine/core/Random.h"

namespace qel {

bool ScopeBase2D::Contains(float, float) const {
    return false;
}

RectScope::RectScope() {
    BindProperties();
}

RectScope::RectScope(float left, float top, float width, float height)
    : Left(left), Top(top), Width(width), Height(height) {
    BindProperties();
}

// The properties are bound to the rectangle that holds them, so a copy binds its own.
RectScope::RectScope(const RectScope& other)
    : ScopeBase2D(other), Left(other.Left), Top(other.Top), Width(other.Width), Height(other.Height) {
    BindProperties();
}

// Only the four numbers are copied; the Bottom and Right bindings stay on this object and never
// point at the source.
RectScope& RectScope::operator=(const RectScope& other) {
    return Set(other.Left, other.Top, other.Width, other.Height);
}

void RectScope::BindProperties() {
    Bottom.Bind<&RectScope::GetBottom, &RectScope::SetBottom>(this);
    Right.Bind<&RectScope::GetRight, &RectScope::SetRight>(this);
}

RectScope& RectScope::Set(float left, float top, float width, float height) {
    Left = left;
    Top = top;
    Width = width;
    Height = height;
    return *this;
}

// The difference is rounded to float before it is compared with Width. With Left 10 and Width 5, x
// = 10 gives dx 0 and is inside, while x = 15 gives dx 5, which is not below 5, so it is outside.
bool RectScope::Contains(float x, float y) const {
    float dx = static_cast<float>(static_cast<double>(x) - Left);
    if (dx < 0 || dx >= Width) return false;
    float dy = static_cast<float>(static_cast<double>(y) - Top);
    if (dy < 0 || dy >= Height) return false;
    return true;
}

namespace {

// The side truncated toward zero; 0 for a side below one unit, a negative side or no number.
uint32_t WholeUnits(float side) {
    // Written as a negated test so that a missing number fails along with sides below one. For
    // example, 3.7 passes and is truncated to 3.
    if (!(side >= 1.0f)) return 0;
    // The cap keeps the int32_t conversion below in range for very large sides.
    if (side >= 2147483647.0f) return 2147483647u;
    return static_cast<uint32_t>(static_cast<int32_t>(side));
}

float RandomOffset(float side) {
    // The draw comes before the size check, so a zero-sized side still uses up one random value.
    // For example, a draw of 10 on side 3.7 gives units 3 and offset 1.
    uint32_t random = GetRandom();
    uint32_t units = WholeUnits(side);
    return units == 0 ? 0.0f : static_cast<float>(random % units);
}

}  // namespace

void RectScope::GetRandomPoint(Vertex2f& out) const {
    // Height draws before Width, so swapping these lines would change which random value each axis
    // receives.
    out.y = static_cast<float>(Top + static_cast<double>(RandomOffset(Height)));
    out.x = static_cast<float>(Left + static_cast<double>(RandomOffset(Width)));
}

float VectorDot3(float ax, float ay, float az, float bx, float by, float bz) {
    return static_cast<float>(static_cast<double>(ax) * bx + static_cast<double>(ay) * by +
                              static_cast<double>(az) * bz);
}

float VectorLength3(float x, float y, float z) {
    return static_cast<float>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y +
                                        static_cast<double>(z) * z));
}

float VectorDot2(float ax, float ay, float bx, float by) {
    return static_cast<float>(static_cast<double>(ax) * bx + static_cast<double>(ay) * by);
}

float VectorLength2(float x, float y) {
    return static_cast<float>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
}

void VectorNormalize3(float* out, float x, float y, float z) {
    float length = VectorLength3(x, y, z);
    // An exact zero length skips the division. Otherwise, for example, (3, 4, 0) has length 5 and
    // gives (0.6, 0.8, 0).
    if (length == 0.0f) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    out[0] = x / length;
    out[1] = y / length;
    out[2] = z / length;
}

void VectorNormalize2(float* out, float x, float y) {
    float length = VectorLength2(x, y);
    if (length == 0.0f) {
        out[0] = out[1] = 0.0f;
        return;
    }
    out[0] = x / length;
    out[1] = y / length;
}

void SinCos(double angle, double* sine, double* cosine) {
    *sine = std::sin(angle);
    *cosine = std::cos(angle);
}

double Atan2(double y, double x) {
    return std::atan2(y, x);
}

double Sqrt(double x) {
    return std::sqrt(x);
}

}  // namespace qel

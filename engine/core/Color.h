#pragma once
// Colours as floats (nominally 0 to 1) and the engine's table of named colours.
//
// ColorTable row 0 is black; rows 1 to 147 are the web colour keywords in alphabetical order of
// their names (8 black, 10 blue, 144 white, 147 yellowgreen). Callers name colours by row.
#include <cstdint>

namespace qel {

struct ColorTableRow {
    int32_t r, g, b;    // 0 to 255
    const char16_t* name;  // the keyword; empty for row 0
};

constexpr int kColorTableSize = 148;
extern const ColorTableRow ColorTable[kColorTableSize];

// The row at index; an index outside 0 to 147 gives row 0 (black).
const ColorTableRow& GetColorTableRow(int index);

struct Color4f {
    float r = 0, g = 0, b = 0, a = 1;  // opaque black by default

    Color4f() = default;
    Color4f(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    // Red, green and blue from the table row (bytes times 1/255), alpha as given; an index
    // outside the table reads as black.
    void SetFromColorTable(int index, float alpha);
    // Each channel below 0 becomes 0 and above 1 becomes 1.
    void Clamp();
    // Moves red, green and blue the fraction t toward the given colour (t 1 lands exactly on it,
    // t 0 changes nothing); alpha stays.
    void Lerp(float red, float green, float blue, float t);
};

struct Color3f {
    float r = 0, g = 0, b = 0;

    Color3f() = default;
    Color3f(float red, float green, float blue) : r(red), g(green), b(blue) {}

    void Clamp();
    // r, g, then b, each (GetRandom() & 255) / 255: three draws of the generator in that order.
    void SetRandom();
};

}  // namespace qel

/*
 * Defines the named colour table and the float colour operations built on it. SetFromColorTable
 * reads a row through GetColorTableRow, so any index falls back to row 0. Clamp and Lerp work one
 * channel at a time through two local helpers. SetRandom fills a Color3f from the shared random
 * generator. The helpers compute in double and store back into float, so each channel is rounded
 * once, and nothing here keeps state beyond the constant table.
 */
#include "engine/core/Color.h"

#include "engine/core/Random.h"

namespace qel {

// Rows must keep this order and count, because callers name colours by row index: inserting or
// removing a row shifts every colour after it. Alternate spellings such as the gray and grey pairs
// are separate rows with equal values.
const ColorTableRow ColorTable[kColorTableSize] = {
    {0, 0, 0, u""},
    {240, 248, 255, u"aliceblue"},
    {250, 235, 215, u"antiquewhite"},
    {0, 255, 255, u"aqua"},
    {127, 255, 212, u"aquamarine"},
    {240, 255, 255, u"azure"},
    {245, 245, 220, u"beige"},
    {255, 228, 196, u"bisque"},
    {0, 0, 0, u"black"},
    {255, 235, 205, u"blanchedalmond"},
    {0, 0, 255, u"blue"},
    {138, 43, 226, u"blueviolet"},
    {165, 42, 42, u"brown"},
    {222, 184, 135, u"burlywood"},
    {95, 158, 160, u"cadetblue"},
    {127, 255, 0, u"chartreuse"},
    {210, 105, 30, u"chocolate"},
    {255, 127, 80, u"coral"},
    {100, 149, 237, u"cornflowerblue"},
    {255, 248, 220, u"cornsilk"},
    {220, 20, 60, u"crimson"},
    {0, 255, 255, u"cyan"},
    {0, 0, 139, u"darkblue"},
    {0, 139, 139, u"darkcyan"},
    {184, 134, 11, u"darkgoldenrod"},
    {169, 169, 169, u"darkgray"},
    {0, 100, 0, u"darkgreen"},
    {169, 169, 169, u"darkgrey"},
    {189, 183, 107, u"darkkhaki"},
    {139, 0, 139, u"darkmagenta"},
    {85, 107, 47, u"darkolivegreen"},
    {255, 140, 0, u"darkorange"},
    {153, 50, 204, u"darkorchid"},
    {139, 0, 0, u"darkred"},
    {233, 150, 122, u"darksalmon"},
    {143, 188, 143, u"darkseagreen"},
    {72, 61, 139, u"darkslateblue"},
    {47, 79, 79, u"darkslategray"},
    {47, 79, 79, u"darkslategrey"},
    {0, 206, 209, u"darkturquoise"},
    {148, 0, 211, u"darkviolet"},
    {255, 20, 147, u"deeppink"},
    {0, 191, 255, u"deepskyblue"},
    {105, 105, 105, u"dimgray"},
    {105, 105, 105, u"dimgrey"},
    {30, 144, 255, u"dodgerblue"},
    {178, 34, 34, u"firebrick"},
    {255, 250, 240, u"floralwhite"},
    {34, 139, 34, u"forestgreen"},
    {255, 0, 255, u"fuchsia"},
    {220, 220, 220, u"gainsboro"},
    {248, 248, 255, u"ghostwhite"},
    {255, 215, 0, u"gold"},
    {218, 165, 32, u"goldenrod"},
    {128, 128, 128, u"gray"},
    {0, 128, 0, u"green"},
    {173, 255, 47, u"greenyellow"},
    {128, 128, 128, u"grey"},
    {240, 255, 240, u"honeydew"},
    {255, 105, 180, u"hotpink"},
    {205, 92, 92, u"indianred"},
    {75, 0, 130, u"indigo"},
    {255, 255, 240, u"ivory"},
    {240, 230, 140, u"khaki"},
    {230, 230, 250, u"lavender"},
    {255, 240, 245, u"lavenderblush"},
    {124, 252, 0, u"lawngreen"},
    {255, 250, 205, u"lemonchiffon"},
    {173, 216, 230, u"lightblue"},
    {240, 128, 128, u"lightcoral"},
    {224, 255, 255, u"lightcyan"},
    {250, 250, 210, u"lightgoldenrodyellow"},
    {211, 211, 211, u"lightgray"},
    {144, 238, 144, u"lightgreen"},
    {211, 211, 211, u"lightgrey"},
    {255, 182, 193, u"lightpink"},
    {255, 160, 122, u"lightsalmon"},
    {32, 178, 170, u"lightseagreen"},
    {135, 206, 250, u"lightskyblue"},
    {119, 136, 153, u"lightslategray"},
    {119, 136, 153, u"lightslategrey"},
    {176, 196, 222, u"lightsteelblue"},
    {255, 255, 224, u"lightyellow"},
    {0, 255, 0, u"lime"},
    {50, 205, 50, u"limegreen"},
    {250, 240, 230, u"linen"},
    {255, 0, 255, u"magenta"},
    {128, 0, 0, u"maroon"},
    {102, 205, 170, u"mediumaquamarine"},
    {0, 0, 205, u"mediumblue"},
    {186, 85, 211, u"mediumorchid"},
    {147, 112, 219, u"mediumpurple"},
    {60, 179, 113, u"mediumseagreen"},
    {123, 104, 238, u"mediumslateblue"},
    {0, 250, 154, u"mediumspringgreen"},
    {72, 209, 204, u"mediumturquoise"},
    {199, 21, 133, u"mediumvioletred"},
    {25, 25, 112, u"midnightblue"},
    {245, 255, 250, u"mintcream"},
    {255, 228, 225, u"mistyrose"},
    {255, 228, 181, u"moccasin"},
    {255, 222, 173, u"navajowhite"},
    {0, 0, 128, u"navy"},
    {253, 245, 230, u"oldlace"},
    {128, 128, 0, u"olive"},
    {107, 142, 35, u"olivedrab"},
    {255, 165, 0, u"orange"},
    {255, 69, 0, u"orangered"},
    {218, 112, 214, u"orchid"},
    {238, 232, 170, u"palegoldenrod"},
    {152, 251, 152, u"palegreen"},
    {175, 238, 238, u"paleturquoise"},
    {219, 112, 147, u"palevioletred"},
    {255, 239, 213, u"papayawhip"},
    {255, 218, 185, u"peachpuff"},
    {205, 133, 63, u"peru"},
    {255, 192, 203, u"pink"},
    {221, 160, 221, u"plum"},
    {176, 224, 230, u"powderblue"},
    {128, 0, 128, u"purple"},
    {255, 0, 0, u"red"},
    {188, 143, 143, u"rosybrown"},
    {65, 105, 225, u"royalblue"},
    {139, 69, 19, u"saddlebrown"},
    {250, 128, 114, u"salmon"},
    {244, 164, 96, u"sandybrown"},
    {46, 139, 87, u"seagreen"},
    {255, 245, 238, u"seashell"},
    {160, 82, 45, u"sienna"},
    {192, 192, 192, u"silver"},
    {135, 206, 235, u"skyblue"},
    {106, 90, 205, u"slateblue"},
    {112, 128, 144, u"slategray"},
    {112, 128, 144, u"slategrey"},
    {255, 250, 250, u"snow"},
    {0, 255, 127, u"springgreen"},
    {70, 130, 180, u"steelblue"},
    {210, 180, 140, u"tan"},
    {0, 128, 128, u"teal"},
    {216, 191, 216, u"thistle"},
    {255, 99, 71, u"tomato"},
    {64, 224, 208, u"turquoise"},
    {238, 130, 238, u"violet"},
    {245, 222, 179, u"wheat"},
    {255, 255, 255, u"white"},
    {245, 245, 245, u"whitesmoke"},
    {255, 255, 0, u"yellow"},
    {154, 205, 50, u"yellowgreen"},
};

const ColorTableRow& GetColorTableRow(int index) {
    // A negative index, or one of 148 and above, reads row 0 instead of reading past the array, so
    // the returned reference is always valid.
    return ColorTable[index >= 0 && index < kColorTableSize ? index : 0];
}

namespace {

// Channels are stored as floats and computed in double, each result rounded once when stored.
float ClampChannel(float c) {
    // NaN fails both comparisons and passes through unchanged.
    return c < 0.0f ? 0.0f : (c > 1.0f ? 1.0f : c);
}

float LerpChannel(float c, float target, float t) {
    // Computes c + t * (target - c) in double; for example, c 0.2, target 1.0 and t 0.5 give 0.2 +
    // 0.5 * 0.8 = 0.6. A t outside 0 to 1 extrapolates past either end, and nothing clamps it.
    return static_cast<float>(c + static_cast<double>(t) * (static_cast<double>(target) - c));
}

}  // namespace

void Color4f::SetFromColorTable(int index, float alpha) {
    const ColorTableRow& row = GetColorTableRow(index);
    constexpr double kScale = 0.00392156862745098;  // 1 / 255
    // A byte of 255 gives 255 * kScale, which rounds to 1.0f, and 0 gives 0; a byte of 128 gives
    // about 0.502.
    r = static_cast<float>(row.r * kScale);
    g = static_cast<float>(row.g * kScale);
    b = static_cast<float>(row.b * kScale);
    // Alpha is stored as given, neither scaled nor clamped.
    a = alpha;
}

// Alpha is clamped along with the colour channels.
void Color4f::Clamp() {
    r = ClampChannel(r);
    g = ClampChannel(g);
    b = ClampChannel(b);
    a = ClampChannel(a);
}

void Color4f::Lerp(float red, float green, float blue, float t) {
    // The comparisons are exact. A t of 0 leaves the colour unchanged bit for bit, and a t of 1
    // copies the targets, because computing c + (target - c) in floating point need not land
    // exactly on the target.
    if (t == 0.0f) return;
    if (t == 1.0f) {
        r = red;
        g = green;
        b = blue;
        return;
    }
    r = LerpChannel(r, red, t);
    g = LerpChannel(g, green, t);
    b = LerpChannel(b, blue, t);
}

// Same as Color4f::Clamp, but with no alpha channel.
void Color3f::Clamp() {
    r = ClampChannel(r);
    g = ClampChannel(g);
    b = ClampChannel(b);
}

void Color3f::SetRandom() {
    // The mask keeps the low byte, 0 to 255, so each channel takes one of 256 evenly spaced values
    // from 0 to 1; a draw whose low byte is 51 gives 51 / 255 = 0.2.
    r = static_cast<float>((GetRandom() & 255u) / 255.0);
    g = static_cast<float>((GetRandom() & 255u) / 255.0);
    b = static_cast<float>((GetRandom() & 255u) / 255.0);
}

}  // namespace qel

#pragma once
// qel::Makeup, laid-out text as the tile font fills and draws it: one rectangle per UTF-16 unit
// of the text in text order (a line feed and other units that draw nothing have zero-size ones),
// the colours of the drawn characters (filled by the caller), the caret position after the last
// unit, offsets added when drawing, and the size. Plain data; main thread only.
#include <cstdint>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/List.h"

namespace qel {

class Makeup {
public:
    Makeup() = default;
    Makeup(const Makeup&) = delete;
    Makeup& operator=(const Makeup&) = delete;

    // Relative to the layout's origin; rectangle i belongs to unit i of the text.
    List<RectScope> rects;
    // One per drawn character, used when use_colors is set.
    List<Color4f> colors;
    // Where the caret stands after the last unit.
    RectScope end;
    int32_t offset_x = 0;
    int32_t offset_y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool use_colors = false;
};

}  // namespace qel

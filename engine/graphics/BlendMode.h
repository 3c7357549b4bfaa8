#pragma once
// How a picture is combined with what is on the screen: blending on or off and the OpenGL source
// and destination factors. Pictures name the eight modes of BlendModeTable by number. Main thread
// only, like all OpenGL state.
#include <cstdint>

namespace qel {

// Entries 1..8 are the numbered modes; entry 0 is (0, 0) and never used.
struct BlendFactors {
    std::uint32_t source;
    std::uint32_t destination;
};
extern const BlendFactors BlendModeTable[9];

class BlendMode {
public:
    // Mode 1, on: source alpha over the destination.
    BlendMode();
    virtual ~BlendMode() = default;

    // Takes the factors of mode (1..8; any other is logged and mode 1 used) and switches blending on.
    void Set(std::int32_t mode);
    // True when on and both factors are those of mode; false for a number outside 1..8.
    bool Is(std::int32_t mode) const;
    // Makes this the current OpenGL blend state, through the render-state cache.
    void Apply() const;

    std::uint32_t source;
    std::uint32_t destination;
    bool enabled;
};

}  // namespace qel

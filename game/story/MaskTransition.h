#pragma once
// The full-screen mask transition as the character manager drives it: it covers the screen with a
// colour, or uncovers it, over a duration, and reports its end once through on_done. The mask
// picture itself, its composition and its upload belong to the implementation; the manager only
// creates one through CreateMaskTransition, which gives none when the mask cannot be had.
// Main thread only.
#include <cstdint>

#include "engine/core/MethodBinding.h"
#include "engine/core/Object.h"

namespace avg {

class MaskTransition : public qel::Object {
public:
    using DoneBinding = qel::MethodBinding<void(MaskTransition* transition)>;

    ~MaskTransition() override = default;

    // The covering colour, bytes 0-255.
    virtual void SetColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    // Runs from the next update; on_done is called once when it reaches its end.
    virtual void Start(bool soft_edge, bool cover, double seconds, DoneBinding on_done) = 0;
    virtual bool IsCovering() const = 0;
    virtual void Update() = 0;
    virtual void Draw() = 0;

    // Set by the manager: the transition was started by a command that holds the script, which
    // then goes on a moment after its end.
    bool holds_script = false;
};

// The maker of transitions: without one installed (null) CreateMaskTransition makes the mask
// transition of ImageFade.h. Tests install their own.
using MaskTransitionMaker = MaskTransition* (*)(int32_t mask);
void SetMaskTransitionMaker(MaskTransitionMaker maker);
// A new transition over mask number `mask`, owned by the caller; null when none can be made.
MaskTransition* CreateMaskTransition(int32_t mask);

}  // namespace avg

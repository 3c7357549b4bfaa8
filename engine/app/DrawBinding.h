#pragma once
// DrawBinding: the public draw closure (OnDraw) of a widget that can rest (GUIObject::IsResting).
// It remembers whether the drawing it calls follows the widget's state and the input alone: the
// widget sets its own draws with SetResting, and so does a caller whose replacement draws from
// them alone, saying so. A closure given by plain assignment (or Set) is not known to do that, and
// the widget then does not rest; no closure draws nothing, and rests.
#include "engine/core/MethodBinding.h"

namespace qel {

template <class Signature>
class DrawBinding : public MethodBinding<Signature> {
public:
    using Binding = MethodBinding<Signature>;

    DrawBinding() = default;
    DrawBinding(const DrawBinding&) = default;
    DrawBinding& operator=(const DrawBinding&) = default;

    // A drawing not known to rest.
    DrawBinding& operator=(const Binding& binding) {
        Binding::operator=(binding);
        resting_ = false;
        return *this;
    }
    void Set(typename Binding::Function function, void* object) { *this = Binding(function, object); }
    // A drawing that follows the widget's state and the input alone.
    void SetResting(const Binding& binding) {
        Binding::operator=(binding);
        resting_ = true;
    }
    void Reset() { SetResting(Binding()); }

    // Whether the drawing rests: set with SetResting, or none.
    bool IsResting() const { return resting_ || !this->IsSet(); }

private:
    bool resting_ = true;
};

}  // namespace qel

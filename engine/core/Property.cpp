/*
 * Implements PropertyString: its Length property is bound to a getter that reads the target's
 * length. Assigning text stores it into the target, then calls changed.
 */
#include "engine/core/Property.h"

namespace qel {

int GetPropertyStringLength(const PropertyString* property) {
    return property->target_ != nullptr ? property->target_->GetLength() : 0;
}

PropertyString::PropertyString() {
    // The binding carries this as its context, so Length reads the target of this very object.
    Length.Bind(MethodBinding<int()>(
        [](void* self) { return GetPropertyStringLength(static_cast<const PropertyString*>(self)); }, this));
}

PropertyString& PropertyString::operator=(const char16_t* text) { return *this = String(text); }

PropertyString& PropertyString::operator=(const String& text) {
    if (target_ != nullptr) *target_ = text;
    // changed is called even while unbound, when no text was stored.
    if (changed) changed();
    return *this;
}

}  // namespace qel

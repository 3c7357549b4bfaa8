#pragma once
// qel::Limit<T>: a value with a minimum and a maximum. The owner advances the value and clamps it
// into the range itself; setting a bound pulls the value inside it.
#include "engine/core/Property.h"

namespace qel {

template <class T>
class Limit {
public:
    // The smaller of a and b becomes the minimum, the larger the maximum; the value starts at the
    // minimum.
    Limit(T a, T b) : value(a < b ? a : b), minimum(a < b ? a : b), maximum(a < b ? b : a) {
        Min.template Bind<&Limit::GetMin, &Limit::SetMin>(this);
        Max.template Bind<&Limit::GetMax, &Limit::SetMax>(this);
        AtMin.template Bind<&Limit::IsAtMin>(this);
        AtMax.template Bind<&Limit::IsAtMax>(this);
    }

    T GetMin() const { return minimum; }
    T GetMax() const { return maximum; }
    // The bounds are not reordered: the owner keeps minimum <= maximum.
    void SetMin(T v) {
        minimum = v;
        if (value < v) value = v;
    }
    void SetMax(T v) {
        maximum = v;
        if (value > v) value = v;
    }
    bool IsAtMin() const { return value == minimum; }
    bool IsAtMax() const { return value == maximum; }

    T value;
    Property<T> Min;
    Property<T> Max;
    Property<bool> AtMin;  // read-only
    Property<bool> AtMax;  // read-only

private:
    T minimum;
    T maximum;
};

}  // namespace qel

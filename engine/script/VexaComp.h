#pragma once
// The condition of an if statement: one comparison of two terms. Its class is chosen once, when
// the script is compiled, by the operator and the two terms' type ids, so that a run costs one
// virtual Compare that reads both operands (the left one first) and compares them.
//
// Integers compare by the usual arithmetic conversions of their types (int against unsigned int
// compares unsigned; anything against an unsigned 64-bit integer compares unsigned 64-bit). When
// a float or a double takes part, both values compare exactly as the numbers they stand for,
// neither altered to fit the other's type (16777217 is above 16777216.0f); a NaN is unordered:
// only "!=" holds.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>

#include "engine/script/VexaValue.h"

namespace qel {

class VexaCompInterface {
public:
    VexaCompInterface() = default;
    virtual ~VexaCompInterface() = default;
    VexaCompInterface(const VexaCompInterface&) = delete;
    VexaCompInterface& operator=(const VexaCompInterface&) = delete;

    virtual bool Compare() = 0;
};

namespace vexa_comp {

// bool takes part as the integer 0 or 1.
template <class T>
using Promoted = std::conditional_t<std::is_same_v<T, bool>, int32_t, T>;

// The type both operands are read as: long double holds every value of the seven operand types
// exactly on our targets, so a real comparison alters nothing.
template <class L, class R>
using Domain = std::conditional_t<std::is_floating_point_v<L> || std::is_floating_point_v<R>,
                                  long double, std::common_type_t<Promoted<L>, Promoted<R>>>;

static_assert(std::numeric_limits<long double>::digits >= 64,
              "real comparisons need a type that holds every 64-bit integer exactly");

} // namespace vexa_comp

// One comparison class per operator and operand pair; it owns both operands.
template <class L, class R, class Op>
class VexaCompOperator : public VexaCompInterface {
public:
    VexaCompOperator(VexaValueInterface* left_value, VexaValueInterface* right_value)
        : left(static_cast<VexaValue<L>*>(left_value)), right(static_cast<VexaValue<R>*>(right_value))
    {
    }

    bool Compare() override
    {
        using D = vexa_comp::Domain<L, R>;
        // The left value is taken before the right operand is asked: a host function on the
        // right sees the state after the left was read.
        const D l = static_cast<D>(left->Read());
        const D r = static_cast<D>(right->Read());
        return Op()(l, r);
    }

    std::unique_ptr<VexaValue<L>> left;
    std::unique_ptr<VexaValue<R>> right;
};

template <class L, class R> using VexaCompEqu = VexaCompOperator<L, R, std::equal_to<>>;
template <class L, class R> using VexaCompNotEqu = VexaCompOperator<L, R, std::not_equal_to<>>;
template <class L, class R> using VexaCompLess = VexaCompOperator<L, R, std::less<>>;
template <class L, class R> using VexaCompGreater = VexaCompOperator<L, R, std::greater<>>;
template <class L, class R> using VexaCompLessEqu = VexaCompOperator<L, R, std::less_equal<>>;
template <class L, class R> using VexaCompGreaterEqu = VexaCompOperator<L, R, std::greater_equal<>>;

// The comparison of `left` and `right` by the operator token (49 to 54), taking both terms.
// Null, with both terms deleted, when the operator or a term's type id is not one of them.
VexaCompInterface* CreateVexaCompare(int32_t op, VexaValueInterface* left, VexaValueInterface* right);

} // namespace qel

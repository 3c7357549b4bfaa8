/*
 * Builds the comparison object for an if condition, dispatching at run time first on the left
 * term's type id, then on the right's, then on the operator token, so each of the seven by seven
 * type pairs and six operators gets its own VexaCompOperator instantiation. The chosen object owns
 * both terms; on any failure (a null term, a type id outside the seven, an unknown token) both
 * terms are deleted and null is returned, so the caller gives up the terms either way.
 */
#include "engine/script/VexaComp.h"

#include <limits>

namespace qel {

namespace {

// The innermost dispatch: L and R are fixed by the callers, and the token only picks the standard
// functor; an unknown token yields null for CreateVexaCompare to clean up.
template <class L, class R>
VexaCompInterface* CreateForTypes(int32_t op, VexaValueInterface* left, VexaValueInterface* right)
{
    switch (op) {
    case VexaToken_Equal: return new VexaCompEqu<L, R>(left, right);
    case VexaToken_NotEqual: return new VexaCompNotEqu<L, R>(left, right);
    case VexaToken_Less: return new VexaCompLess<L, R>(left, right);
    case VexaToken_Greater: return new VexaCompGreater<L, R>(left, right);
    case VexaToken_LessEqual: return new VexaCompLessEqu<L, R>(left, right);
    case VexaToken_GreaterEqual: return new VexaCompGreaterEqu<L, R>(left, right);
    default: return nullptr;
    }
}

template <class L>
VexaCompInterface* CreateForLeft(int32_t op, VexaValueInterface* left, VexaValueInterface* right)
{
    // The left type is already fixed as L, so only the right term's type id is read here.
    switch (right->type) {
    case VexaType_Bool: return CreateForTypes<L, bool>(op, left, right);
    case VexaType_Int: return CreateForTypes<L, int32_t>(op, left, right);
    case VexaType_UInt: return CreateForTypes<L, uint32_t>(op, left, right);
    case VexaType_Float: return CreateForTypes<L, float>(op, left, right);
    case VexaType_Double: return CreateForTypes<L, double>(op, left, right);
    case VexaType_Int64: return CreateForTypes<L, int64_t>(op, left, right);
    case VexaType_UInt64: return CreateForTypes<L, uint64_t>(op, left, right);
    default: return nullptr;
    }
}

} // namespace

VexaCompInterface* CreateVexaCompare(int32_t op, VexaValueInterface* left, VexaValueInterface* right)
{
    VexaCompInterface* comp = nullptr;
    if (left != nullptr && right != nullptr) {
        switch (left->type) {
        case VexaType_Bool: comp = CreateForLeft<bool>(op, left, right); break;
        case VexaType_Int: comp = CreateForLeft<int32_t>(op, left, right); break;
        case VexaType_UInt: comp = CreateForLeft<uint32_t>(op, left, right); break;
        case VexaType_Float: comp = CreateForLeft<float>(op, left, right); break;
        case VexaType_Double: comp = CreateForLeft<double>(op, left, right); break;
        case VexaType_Int64: comp = CreateForLeft<int64_t>(op, left, right); break;
        case VexaType_UInt64: comp = CreateForLeft<uint64_t>(op, left, right); break;
        default: break;
        }
    }
    // A single null check covers every failure path above, which keeps the rule that the terms are
    // consumed whatever happens.
    if (comp == nullptr) {
        delete left;
        delete right;
    }
    return comp;
}

} // namespace qel

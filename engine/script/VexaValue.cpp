/*
 * Builds the engine's value objects and converts numbers between them. The three factories switch
 * on a type id to pick a template instantiation: host variables by declared type, host calls by
 * term type, script locals by declared type. GetVexaTermType folds the declared types into the
 * seven term types that operations see. SetVexaScriptValue reads a term into a TermNumber of one
 * of three kinds, then assigns it to a script local with C++ conversion at the local's own width.
 * The explicit instantiations below are what let other files link against VexaValueFuncMap.
 */
#include "engine/script/VexaValue.h"

#include "engine/script/VexaCommand.h"

#include <type_traits>

namespace qel {

template <class T>
VexaValueFuncMap<T>::VexaValueFuncMap(VexaEngine* owner, int32_t type_id,
                                      VexaSystemFuncCallFixed* host_call)
    : VexaValue<T>(owner, type_id), call(host_call)
{
}

// Destroying the value destroys the call it owns, so one call must not be given to two values.
template <class T>
VexaValueFuncMap<T>::~VexaValueFuncMap()
{
    delete call;
}

// Each Get reruns the host call, so a term read twice in one evaluation calls the host twice.
template <class T>
const void* VexaValueFuncMap<T>::Get()
{
    // The adapter has already widened a small integer result into the slot.
    call->Run();
    return call->result.Address<T>();
}

// Only these seven T exist, matching the term types CreateVexaFuncMapValue can pick; another T
// would fail to link because the member definitions live in this file.
template class VexaValueFuncMap<bool>;
template class VexaValueFuncMap<int32_t>;
template class VexaValueFuncMap<uint32_t>;
template class VexaValueFuncMap<int64_t>;
template class VexaValueFuncMap<uint64_t>;
template class VexaValueFuncMap<float>;
template class VexaValueFuncMap<double>;

int32_t GetVexaTermType(int32_t declared_type)
{
    switch (declared_type) {
    case VexaType_Bool: return VexaType_Bool;
    case VexaType_Int: case VexaType_Int8: case VexaType_Int16: return VexaType_Int;
    case VexaType_Int64: return VexaType_Int64;
    case VexaType_UInt: case VexaType_UInt8: case VexaType_UInt16: return VexaType_UInt;
    case VexaType_UInt64: return VexaType_UInt64;
    case VexaType_Float: return VexaType_Float;
    case VexaType_Double: return VexaType_Double;
    // No factory switch in this file accepts 0, so it always ends in null or false.
    default: return 0;
    }
}

// The first template argument is the type read, the second the type stored. An int8 variable
// holding -5 is read as one byte and widened to int32 -5, and the value's type is 67, not 68.
VexaValueInterface* CreateVexaPropertyValue(VexaEngine* engine, const VexaPropertyMap& binding)
{
    const void* a = binding.address;
    int32_t term = GetVexaTermType(binding.type);
    switch (binding.type) {
    case VexaType_Bool: return new VexaValueProperty<bool>(engine, term, a);
    case VexaType_Int: return new VexaValueProperty<int32_t>(engine, term, a);
    case VexaType_Int8: return new VexaValueProperty<int32_t, int8_t>(engine, term, a);
    case VexaType_Int16: return new VexaValueProperty<int32_t, int16_t>(engine, term, a);
    case VexaType_Int64: return new VexaValueProperty<int64_t>(engine, term, a);
    case VexaType_UInt: return new VexaValueProperty<uint32_t>(engine, term, a);
    case VexaType_UInt8: return new VexaValueProperty<uint32_t, uint8_t>(engine, term, a);
    case VexaType_UInt16: return new VexaValueProperty<uint32_t, uint16_t>(engine, term, a);
    case VexaType_UInt64: return new VexaValueProperty<uint64_t>(engine, term, a);
    case VexaType_Float: return new VexaValueProperty<float>(engine, term, a);
    case VexaType_Double: return new VexaValueProperty<double>(engine, term, a);
    default: return nullptr;
    }
}

VexaValueInterface* CreateVexaFuncMapValue(VexaEngine* engine, VexaSystemFuncCallFixed* call)
{
    int32_t term = GetVexaTermType(call->binding->return_type);
    // Switching on the term type lets int8 and int16 results share the int32_t instantiation.
    switch (term) {
    case VexaType_Bool: return new VexaValueFuncMap<bool>(engine, term, call);
    case VexaType_Int: return new VexaValueFuncMap<int32_t>(engine, term, call);
    case VexaType_Int64: return new VexaValueFuncMap<int64_t>(engine, term, call);
    case VexaType_UInt: return new VexaValueFuncMap<uint32_t>(engine, term, call);
    case VexaType_UInt64: return new VexaValueFuncMap<uint64_t>(engine, term, call);
    case VexaType_Float: return new VexaValueFuncMap<float>(engine, term, call);
    case VexaType_Double: return new VexaValueFuncMap<double>(engine, term, call);
    default: return nullptr;
    }
}

VexaValueInterface* CreateVexaScriptValue(VexaEngine* engine, int32_t type_id,
                                          const String& func_name, const String& name)
{
    // Unlike host values, a local keeps its declared type id and width, so an int8 local has type
    // 68 and holds an int8_t. String is accepted here.
    switch (type_id) {
    case VexaType_Bool: return new VexaScriptValue<bool>(engine, type_id, func_name, name);
    case VexaType_String: return new VexaScriptValue<String>(engine, type_id, func_name, name);
    case VexaType_Int: return new VexaScriptValue<int32_t>(engine, type_id, func_name, name);
    case VexaType_Int8: return new VexaScriptValue<int8_t>(engine, type_id, func_name, name);
    case VexaType_Int16: return new VexaScriptValue<int16_t>(engine, type_id, func_name, name);
    case VexaType_Int64: return new VexaScriptValue<int64_t>(engine, type_id, func_name, name);
    case VexaType_UInt: return new VexaScriptValue<uint32_t>(engine, type_id, func_name, name);
    case VexaType_UInt8: return new VexaScriptValue<uint8_t>(engine, type_id, func_name, name);
    case VexaType_UInt16: return new VexaScriptValue<uint16_t>(engine, type_id, func_name, name);
    case VexaType_UInt64: return new VexaScriptValue<uint64_t>(engine, type_id, func_name, name);
    case VexaType_Float: return new VexaScriptValue<float>(engine, type_id, func_name, name);
    case VexaType_Double: return new VexaScriptValue<double>(engine, type_id, func_name, name);
    default: return nullptr;
    }
}

namespace {

// A term's value as one of three kinds of number.
struct TermNumber {
    // Only the field named by kind is meaningful; the other two stay zero.
    enum Kind { Signed, Unsigned, Real } kind = Signed;
    int64_t s = 0;
    uint64_t u = 0;
    double r = 0;
};

// Get is called once, so a host call behind the term runs once. Only the seven term types are
// read; string or a declared small type, such as an int8 local of type 68, returns false.
bool ReadTerm(VexaValueInterface* term, TermNumber& n)
{
    const void* p = term->Get();
    switch (term->type) {
    case VexaType_Bool: n.kind = TermNumber::Unsigned; n.u = *static_cast<const bool*>(p) ? 1 : 0; return true;
    case VexaType_Int: n.kind = TermNumber::Signed; n.s = *static_cast<const int32_t*>(p); return true;
    case VexaType_Int64: n.kind = TermNumber::Signed; n.s = *static_cast<const int64_t*>(p); return true;
    case VexaType_UInt: n.kind = TermNumber::Unsigned; n.u = *static_cast<const uint32_t*>(p); return true;
    case VexaType_UInt64: n.kind = TermNumber::Unsigned; n.u = *static_cast<const uint64_t*>(p); return true;
    case VexaType_Float: n.kind = TermNumber::Real; n.r = *static_cast<const float*>(p); return true;
    case VexaType_Double: n.kind = TermNumber::Real; n.r = *static_cast<const double*>(p); return true;
    default: return false;
    }
}

template <class T>
bool Assign(VexaValueInterface* variable, const TermNumber& n)
{
    // The cast relies on the caller's switch: the variable's type id picks T, and
    // CreateVexaScriptValue made the object with that same T.
    T& value = static_cast<VexaScriptValue<T>*>(variable)->value;
    if constexpr (std::is_same_v<T, bool>) {
        // Any nonzero number is true, e.g. 0.5 gives true.
        value = n.kind == TermNumber::Real ? n.r != 0 : n.kind == TermNumber::Signed ? n.s != 0 : n.u != 0;
    } else if constexpr (std::is_floating_point_v<T>) {
        value = n.kind == TermNumber::Real ? T(n.r) : n.kind == TermNumber::Signed ? T(n.s) : T(n.u);
    } else if (n.kind == TermNumber::Real) {
        constexpr double limit = 9223372036854775808.0;  // 2^63
        // The range [-2^63, 2^63) keeps the cast to int64 defined, and NaN fails both comparisons.
        // Then 300.7 into uint8 goes 300 and then 44, and -1.9 into uint32 goes -1 and then
        // 4294967295.
        if (!(n.r >= -limit && n.r < limit)) return false;
        value = T(static_cast<int64_t>(n.r));
    } else {
        // Plain integer conversion wraps: Signed -1 into uint16 gives 65535.
        value = n.kind == TermNumber::Signed ? T(n.s) : T(n.u);
    }
    return true;
}

} // namespace

bool SetVexaScriptValue(VexaValueInterface* variable, VexaValueInterface* term)
{
    TermNumber n;
    // On any of these failures the variable is left untouched.
    if (variable == nullptr || term == nullptr || !ReadTerm(term, n)) return false;
    switch (variable->type) {
    case VexaType_Bool: return Assign<bool>(variable, n);
    case VexaType_Int: return Assign<int32_t>(variable, n);
    case VexaType_Int8: return Assign<int8_t>(variable, n);
    case VexaType_Int16: return Assign<int16_t>(variable, n);
    case VexaType_Int64: return Assign<int64_t>(variable, n);
    case VexaType_UInt: return Assign<uint32_t>(variable, n);
    case VexaType_UInt8: return Assign<uint8_t>(variable, n);
    case VexaType_UInt16: return Assign<uint16_t>(variable, n);
    case VexaType_UInt64: return Assign<uint64_t>(variable, n);
    case VexaType_Float: return Assign<float>(variable, n);
    case VexaType_Double: return Assign<double>(variable, n);
    default: return false;  // a string variable takes no term
    }
}

} // namespace qel

#pragma once
// Binding of host functions and host variables to the script engine.
//
// A compiled host call carries one 32-bit word per declared parameter: int and uint as their
// bits, float as its IEEE bits, bool as 0 or 1 (or any integer, read as a bool), a string as the
// index of its text in the engine's literal pool. At bind time a typed adapter is made from the
// C++ signature; it decodes the words, calls the function (a member function with its object, or
// a free function) and keeps the result in a slot wide enough for every declared return type.
// The engine checks the declaration's type ids against the C++ types before it keeps a binding.

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/core/List.h"
#include "engine/script/VexaLiteralPool.h"
#include "engine/script/VexaTokenizer.h"

namespace qel {

// The result of a host call. The adapter writes the member of the widened C++ result type:
// int8 and int16 results as int, uint8 and uint16 as unsigned int.
union VexaHostResult {
    bool as_bool;
    int32_t as_int;
    uint32_t as_uint;
    int64_t as_int64;
    uint64_t as_uint64;
    float as_float;
    double as_double;

    template <class T> const T* Address() const;
};

template <> inline const bool* VexaHostResult::Address<bool>() const { return &as_bool; }
template <> inline const int32_t* VexaHostResult::Address<int32_t>() const { return &as_int; }
template <> inline const uint32_t* VexaHostResult::Address<uint32_t>() const { return &as_uint; }
template <> inline const int64_t* VexaHostResult::Address<int64_t>() const { return &as_int64; }
template <> inline const uint64_t* VexaHostResult::Address<uint64_t>() const { return &as_uint64; }
template <> inline const float* VexaHostResult::Address<float>() const { return &as_float; }
template <> inline const double* VexaHostResult::Address<double>() const { return &as_double; }

// What a C++ parameter, result or variable type is, as the binding check sees it.
enum class VexaHostKind : uint8_t {
    None,     // void, or a type the engine never reads
    Bool,
    Int8, UInt8, Int16, UInt16, Int32, UInt32, Int64, UInt64,
    Float, Double,
    Text,     // const char16_t*
};

template <class T>
constexpr VexaHostKind GetVexaHostKind()
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, bool>) return VexaHostKind::Bool;
    else if constexpr (std::is_same_v<U, const char16_t*>) return VexaHostKind::Text;
    else if constexpr (std::is_same_v<U, float>) return VexaHostKind::Float;
    else if constexpr (std::is_same_v<U, double>) return VexaHostKind::Double;
    else if constexpr (std::is_enum_v<U>) return GetVexaHostKind<std::underlying_type_t<U>>();
    else if constexpr (std::is_integral_v<U>) {
        constexpr bool is_signed = std::is_signed_v<U>;
        if constexpr (sizeof(U) == 1) return is_signed ? VexaHostKind::Int8 : VexaHostKind::UInt8;
        else if constexpr (sizeof(U) == 2) return is_signed ? VexaHostKind::Int16 : VexaHostKind::UInt16;
        else if constexpr (sizeof(U) == 4) return is_signed ? VexaHostKind::Int32 : VexaHostKind::UInt32;
        else if constexpr (sizeof(U) == 8) return is_signed ? VexaHostKind::Int64 : VexaHostKind::UInt64;
        else return VexaHostKind::None;
    } else {
        return VexaHostKind::None;
    }
}

// The C++ parameter types a host function may take: one per accepted parameter word.
template <class T>
constexpr bool IsVexaParamType()
{
    return std::is_same_v<T, bool> || std::is_same_v<T, int32_t> ||
           std::is_same_v<T, uint32_t> || std::is_same_v<T, float> ||
           std::is_same_v<T, const char16_t*>;
}

// The most parameters a host function may have.
constexpr int vexa_max_host_params = 16;

struct VexaFuncMap;
using VexaHostThunk = void (*)(const VexaFuncMap& binding, const uint32_t* args,
                               VexaHostResult& result);

// What a template binding hands the engine: the adapter, the function and its C++ signature.
struct VexaHostFunction {
    VexaHostThunk thunk = nullptr;
    void* object = nullptr;                      // for member functions; not owned
    alignas(void*) unsigned char function[2 * sizeof(void*)] = {};
    bool has_function = false;                   // false for a null function pointer
    bool needs_object = false;
    VexaHostKind result = VexaHostKind::None;
    int param_count = 0;
    VexaHostKind params[vexa_max_host_params] = {};
};

// What MapProperty hands the engine: the variable's address and its C++ type.
struct VexaHostVariable {
    void* address = nullptr;                     // not owned
    VexaHostKind kind = VexaHostKind::None;
    size_t size = 0;
};

// A bound host variable. Owned by the engine's property map.
struct VexaPropertyMap {
    int32_t type = 0;                            // the declaration's type id, as read
    void* address = nullptr;                     // not owned
};

// A bound host function. Owned by the engine's function map.
struct VexaFuncMap {
    void* object = nullptr;                      // passed first to a member function; not owned
    alignas(void*) unsigned char function[2 * sizeof(void*)] = {};
    int32_t return_type = 0;                     // the declaration's type id, as read
    List<VexaTokenType> param_types;             // one argument word each
    VexaHostThunk thunk = nullptr;
    const VexaLiteralPool* pool = nullptr;       // where string words find their texts

    // Calls the host function with one word per entry of param_types.
    void Invoke(const uint32_t* args, VexaHostResult& result) const { thunk(*this, args, result); }
};

namespace vexa_binding {

template <class T>
T DecodeWord(const VexaFuncMap& binding, uint32_t word)
{
    if constexpr (std::is_same_v<T, bool>) return word != 0;
    else if constexpr (std::is_same_v<T, int32_t>) return static_cast<int32_t>(word);
    else if constexpr (std::is_same_v<T, uint32_t>) return word;
    else if constexpr (std::is_same_v<T, float>) return std::bit_cast<float>(word);
    else return binding.pool->Get(word);
}

template <class R, class Call>
void CallAndStore(VexaHostResult& result, Call&& call)
{
    constexpr VexaHostKind kind = GetVexaHostKind<R>();
    if constexpr (std::is_void_v<R>) {
        call();
    } else if constexpr (kind == VexaHostKind::Bool) {
        result.as_bool = call();
    } else if constexpr (kind == VexaHostKind::Int8 || kind == VexaHostKind::Int16 ||
                         kind == VexaHostKind::Int32) {
        result.as_int = static_cast<int32_t>(call());
    } else if constexpr (kind == VexaHostKind::UInt8 || kind == VexaHostKind::UInt16 ||
                         kind == VexaHostKind::UInt32) {
        result.as_uint = static_cast<uint32_t>(call());
    } else if constexpr (kind == VexaHostKind::Int64) {
        result.as_int64 = static_cast<int64_t>(call());
    } else if constexpr (kind == VexaHostKind::UInt64) {
        result.as_uint64 = static_cast<uint64_t>(call());
    } else if constexpr (kind == VexaHostKind::Float) {
        result.as_float = call();
    } else if constexpr (kind == VexaHostKind::Double) {
        result.as_double = call();
    } else {
        call();  // a result the engine never reads
    }
}

template <class Fn>
Fn LoadFunction(const VexaFuncMap& binding)
{
    Fn fn;
    std::memcpy(&fn, binding.function, sizeof(Fn));
    return fn;
}

template <class Fn, class R, class... A, size_t... I>
void InvokeFree(const VexaFuncMap& binding, const uint32_t* args, VexaHostResult& result,
                std::index_sequence<I...>)
{
    Fn fn = LoadFunction<Fn>(binding);
    CallAndStore<R>(result, [&] { return fn(DecodeWord<A>(binding, args[I])...); });
}

template <class Fn, class R, class... A>
void ThunkFree(const VexaFuncMap& binding, const uint32_t* args, VexaHostResult& result)
{
    InvokeFree<Fn, R, A...>(binding, args, result, std::index_sequence_for<A...>{});
}

template <class C, class Fn, class R, class... A, size_t... I>
void InvokeMember(const VexaFuncMap& binding, const uint32_t* args, VexaHostResult& result,
                  std::index_sequence<I...>)
{
    Fn fn = LoadFunction<Fn>(binding);
    C* object = static_cast<C*>(binding.object);
    CallAndStore<R>(result, [&] { return (object->*fn)(DecodeWord<A>(binding, args[I])...); });
}

template <class C, class Fn, class R, class... A>
void ThunkMember(const VexaFuncMap& binding, const uint32_t* args, VexaHostResult& result)
{
    InvokeMember<C, Fn, R, A...>(binding, args, result, std::index_sequence_for<A...>{});
}

template <class Fn, class R, class... A>
VexaHostFunction Describe(Fn fn, VexaHostThunk thunk)
{
    static_assert((IsVexaParamType<A>() && ...),
                  "host function parameters are bool, int32_t, uint32_t, float or const char16_t*");
    static_assert(sizeof...(A) <= vexa_max_host_params, "too many host function parameters");
    static_assert(sizeof(Fn) <= sizeof(VexaHostFunction::function));
    static_assert(std::is_trivially_copyable_v<Fn>);
    VexaHostFunction host;
    host.thunk = thunk;
    std::memcpy(host.function, &fn, sizeof(Fn));
    host.has_function = fn != nullptr;
    host.result = GetVexaHostKind<R>();
    host.param_count = int(sizeof...(A));
    [[maybe_unused]] int i = 0;
    ((host.params[i++] = GetVexaHostKind<A>()), ...);
    return host;
}

} // namespace vexa_binding

// The adapter over a free function.
template <class R, class... A, bool N>
VexaHostFunction MakeVexaHostFunction(R (*fn)(A...) noexcept(N))
{
    using Fn = R (*)(A...) noexcept(N);
    return vexa_binding::Describe<Fn, R, A...>(fn, &vexa_binding::ThunkFree<Fn, R, A...>);
}

// The adapter over a member function called for `object` (which may be of a derived class).
template <class O, class C, class R, class... A, bool N>
    requires std::is_base_of_v<C, O>
VexaHostFunction MakeVexaHostFunction(O* object, R (C::*fn)(A...) noexcept(N))
{
    using Fn = R (C::*)(A...) noexcept(N);
    VexaHostFunction host = vexa_binding::Describe<Fn, R, A...>(
        fn, &vexa_binding::ThunkMember<C, Fn, R, A...>);
    host.object = static_cast<C*>(object);
    host.needs_object = true;
    return host;
}

template <class O, class C, class R, class... A, bool N>
    requires std::is_base_of_v<C, O>
VexaHostFunction MakeVexaHostFunction(const O* object, R (C::*fn)(A...) const noexcept(N))
{
    using Fn = R (C::*)(A...) const noexcept(N);
    VexaHostFunction host = vexa_binding::Describe<Fn, R, A...>(
        fn, &vexa_binding::ThunkMember<const C, Fn, R, A...>);
    host.object = const_cast<C*>(static_cast<const C*>(object));
    host.needs_object = true;
    return host;
}

template <class T>
VexaHostVariable MakeVexaHostVariable(T* address)
{
    static_assert(!std::is_pointer_v<T>, "bind the variable itself, not a pointer to it");
    VexaHostVariable variable;
    variable.address = const_cast<std::remove_cv_t<T>*>(address);
    variable.kind = GetVexaHostKind<T>();
    variable.size = sizeof(T);
    return variable;
}

} // namespace qel

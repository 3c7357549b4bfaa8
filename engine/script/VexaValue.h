#pragma once
// Values: the operands of the engine. Constants, host variables, host function results and the
// script functions' local variables are objects with one operation, Get, which returns the
// address of the current value, to be read at once as the class's T.
//
// Host variables and host function results of the small integer types (int8, int16, uint8,
// uint16) are read at their declared width and widened to int or unsigned int on every Get; the
// widened value is kept in the value object (host variables) or in the call's result slot (host
// function results). Get never fails and never allocates.

#include <cstdint>
#include <memory>

#include "engine/core/String.h"
#include "engine/script/VexaBinding.h"
#include "engine/script/VexaTokenizer.h"

namespace qel {

class VexaEngine;
class VexaSystemFuncCallFixed;

class VexaValueInterface {
public:
    VexaValueInterface(VexaEngine* owner, int32_t type_id) : engine(owner), type(type_id) {}
    virtual ~VexaValueInterface() = default;
    VexaValueInterface(const VexaValueInterface&) = delete;
    VexaValueInterface& operator=(const VexaValueInterface&) = delete;

    virtual const void* Get() = 0;

    VexaEngine* engine;
    int32_t type;
};

template <class T>
class VexaValue : public VexaValueInterface {
public:
    using VexaValueInterface::VexaValueInterface;
    // The current value: Get, read as T.
    const T& Read() { return *static_cast<const T*>(Get()); }
};

// A value that holds its T in itself: literals and script variables.
template <class T>
class VexaHeldValue : public VexaValue<T> {
public:
    VexaHeldValue(VexaEngine* owner, int32_t type_id, T initial)
        : VexaValue<T>(owner, type_id), value(initial) {}
    const void* Get() override { return &value; }

    T value;
};

// The literals the parser makes from constants.
class VexaInteger : public VexaHeldValue<int32_t> {
public:
    VexaInteger(VexaEngine* owner, int32_t v) : VexaHeldValue(owner, VexaType_Int, v) {}
};
class VexaUInteger : public VexaHeldValue<uint32_t> {
public:
    VexaUInteger(VexaEngine* owner, uint32_t v) : VexaHeldValue(owner, VexaType_UInt, v) {}
};
class VexaFloat : public VexaHeldValue<float> {
public:
    VexaFloat(VexaEngine* owner, float v) : VexaHeldValue(owner, VexaType_Float, v) {}
};
class VexaDouble : public VexaHeldValue<double> {
public:
    VexaDouble(VexaEngine* owner, double v) : VexaHeldValue(owner, VexaType_Double, v) {}
};
class VexaBool : public VexaHeldValue<bool> {
public:
    VexaBool(VexaEngine* owner, bool v) : VexaHeldValue(owner, VexaType_Bool, v) {}
};

// A local variable of a script function. Its value starts as T's zero (an empty string).
template <class T>
class VexaScriptValue : public VexaHeldValue<T> {
public:
    VexaScriptValue(VexaEngine* owner, int32_t type_id, const String& function_name,
                    const String& variable_name)
        : VexaHeldValue<T>(owner, type_id, T()), func_name(function_name), name(variable_name) {}

    String func_name;
    String name;
};

// A bound host variable of C++ type S, read as T. Without widening Get is the variable's own
// address, so every evaluation reads the variable's content at that moment.
template <class T, class S = T>
class VexaValueProperty : public VexaValue<T> {
public:
    VexaValueProperty(VexaEngine* owner, int32_t type_id, const void* variable)
        : VexaValue<T>(owner, type_id), address(variable) {}

    const void* Get() override
    {
        if constexpr (std::is_same_v<T, S>) {
            return address;
        } else {
            widened = static_cast<T>(*static_cast<const S*>(address));
            return &widened;
        }
    }

    const void* address;  // not owned

private:
    T widened{};
};

// The result of a bound host function: every Get makes the call (with the same constant
// arguments each time) and returns the address of its result.
template <class T>
class VexaValueFuncMap : public VexaValue<T> {
public:
    // Takes ownership of `host_call`.
    VexaValueFuncMap(VexaEngine* owner, int32_t type_id, VexaSystemFuncCallFixed* host_call);
    ~VexaValueFuncMap() override;

    const void* Get() override;

    VexaSystemFuncCallFixed* call;
};

// The term type (the type id a comparison sees) of a declared host type: bool 61; int, int8,
// int16 67; int64 70; uint, uint8, uint16 72; uint64 75; float 76; double 89. 0 for any other
// declared type (string, void, a word that names no type): such a host value is no term.
int32_t GetVexaTermType(int32_t declared_type);

// The value over a bound host variable, read at its declared width and widened; null when the
// declared type is no term type.
VexaValueInterface* CreateVexaPropertyValue(VexaEngine* engine, const VexaPropertyMap& binding);

// The value over a compiled call of a host function, by the function's declared return type;
// null when that is no term type (the call is then left to the caller, not deleted).
VexaValueInterface* CreateVexaFuncMapValue(VexaEngine* engine, VexaSystemFuncCallFixed* call);

// A script function's local variable of the type id; null for an id that names no variable type.
VexaValueInterface* CreateVexaScriptValue(VexaEngine* engine, int32_t type_id,
                                          const String& func_name, const String& name);

// Gives a script variable (made by CreateVexaScriptValue) the current value of a term, converted
// as C++ converts numbers: integers wrap to the variable's width, reals go toward zero. False
// (the variable unchanged) for a string variable, a term of no number type or a real that no
// 64-bit integer holds.
bool SetVexaScriptValue(VexaValueInterface* variable, VexaValueInterface* term);

} // namespace qel

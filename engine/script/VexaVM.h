#pragma once
// The script engine interface through which the host binds its commands and variables and runs
// scripts. Made by CreateVexaEngine (VexaEngine.h); the caller owns it and deletes it through the
// virtual destructor. Main thread only; no locks.
//
// Declarations ("void SetBackground(int,string)", "int Count") are read with the script
// tokenizer, so spacing and comments between the words are free. A host function is bound
// through its C++ signature, which must match the declaration: int, int8 and int16 parameters are
// int32_t, uint, uint8 and uint16 are uint32_t, float is float, bool is bool and string is
// const char16_t* (an engine-owned text, valid until Clear or the engine's end). A declared value
// result (bool, the integer types, float, double) must be the matching C++ type; for void and
// other words the C++ result is not read. A host variable's declared type must have the size of
// the C++ object (and be an integer type for integers, float or double for those, bool for bool).
// A mismatch is refused with a log line. Bound objects, functions and variables stay the host's.

#include <cstdint>

#include "engine/core/MethodBinding.h"
#include "engine/core/Object.h"
#include "engine/core/String.h"
#include "engine/script/VexaBinding.h"

namespace qel {

class Stream;

// How many host function calls the engines have made so far (main thread only): the host tells
// by it whether anything but the calls it counts itself ran between two moments.
uint64_t GetVexaHostCallCount();

// The question every engine's run loop asks before each command (main thread only): when it
// answers true the run stops there, paused, the frame at that command, as if a host function had
// paused it, and a later resume goes on from it. The host sets it once (null, as at the start:
// nothing is asked); the game asks whether the program has been told to end, so that a script
// that never waits cannot keep it from ending.
void SetVexaRunInterrupt(bool (*interrupted)());

enum VexaRunState : int32_t {
    VexaRunState_Running = 0,
    VexaRunState_Paused = 1,
    VexaRunState_Stopped = 2,
};

class VexaVM : public Object {
public:

    // Binds a host variable ("TYPE NAME").
    template <class T>
    bool MapProperty(const char16_t* declaration, T* address)
    {
        return MapHostVariable(declaration, MakeVexaHostVariable(address));
    }

    // Binds a free host function ("RET NAME(TYPE,TYPE,...)").
    template <class Fn>
    bool MapFunction(const char16_t* declaration, Fn function)
    {
        return MapHostFunction(declaration, MakeVexaHostFunction(function));
    }

    // Binds a member function called for `object`.
    template <class O, class Fn>
    bool MapMemberFunction(const char16_t* declaration, O* object, Fn function)
    {
        return MapHostFunction(declaration, MakeVexaHostFunction(object, function));
    }

    virtual bool MapHostVariable(const char16_t* declaration, const VexaHostVariable& variable) = 0;
    virtual bool MapHostFunction(const char16_t* declaration, const VexaHostFunction& function) = 0;
    // Compiles text (length in UTF-16 units, -1: up to the terminator) into script functions.
    virtual bool AddScript(const char16_t* text, int length) = 0;
    // Stops the engine, deletes the script functions and empties the literal pool; bindings stay.
    virtual void Clear() = 0;
    virtual bool Run(const String& func_name) = 0;
    virtual bool RunFrom(const String& func_name, const String& label) = 0;
    // Continues the top frame (null or empty name), or runs the named function.
    virtual bool Resume(const char16_t* func_name) = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual bool Goto(const String& label) = 0;
    virtual bool Start(const String& func_name, const String& label) = 0;
    virtual bool GetPosition(String& func_name, int& index) const = 0;
    virtual bool SaveState(Stream& stream) const = 0;
    virtual bool LoadState(Stream& stream) = 0;

    VexaRunState run_state = VexaRunState_Stopped;
    // The compile-time hook: called with the host function's name after each host call statement
    // is compiled; when it answers true the call also runs at once. Unset in a new engine.
    MethodBinding<bool(const char16_t*)> OnParseHostCall;
};

} // namespace qel

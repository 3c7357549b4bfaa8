#pragma once
// The compiled commands of script functions. A script function owns its commands; the run loop
// calls Run after it has moved its frame past the command.

#include <cstdint>
#include <memory>

#include "engine/core/String.h"
#include "engine/script/VexaBinding.h"

namespace qel {

// Counts the host calls for GetVexaHostCallCount (VexaVM.h).
namespace vexa_detail {
extern uint64_t host_calls;
}

class VexaCommand {
public:
    VexaCommand() = default;
    virtual ~VexaCommand() = default;
    VexaCommand(const VexaCommand&) = delete;
    VexaCommand& operator=(const VexaCommand&) = delete;

    // True: the run goes on; false: the command failed.
    virtual bool Run() { return false; }
};

class VexaFuncCall : public VexaCommand {
public:
    bool Run() override = 0;

    // The last call's result, wide enough for every declared return type; a function declared
    // void leaves it as it was.
    VexaHostResult result{};
};

// A call of a bound host function with the argument words packed when the script was compiled:
// one 32-bit word per declared parameter, never changed afterwards.
class VexaSystemFuncCallFixed : public VexaFuncCall {
public:
    // Takes ownership of `words`, which holds size_in_bytes / 4 words (null for none).
    VexaSystemFuncCallFixed(const VexaFuncMap* bound, uint32_t* words, int size_in_bytes)
        : binding(bound), args(words), args_size(size_in_bytes) {}

    // A host call always succeeds, whatever the function did.
    bool Run() override
    {
        ++vexa_detail::host_calls;
        binding->Invoke(args.get(), result);
        return true;
    }

    const VexaFuncMap* binding;          // not owned
    std::unique_ptr<uint32_t[]> args;
    int args_size;
};

class VexaEngine;
class VexaFunc;
class VexaCompInterface;

// A jump to a label of its function, resolved on the first run and kept; a missing label is
// looked up again on the next run.
class VexaGoto : public VexaCommand {
public:
    VexaGoto(VexaEngine* owner, VexaFunc* holder, const String& target_label)
        : engine(owner), func(holder), label(target_label) {}
    bool Run() override;

    VexaEngine* engine;
    VexaFunc* func;
    String label;
    int target = -1;
};

// The jump of an if statement: on when the condition holds, to its label when it does not.
class VexaCompGoto : public VexaCommand {
public:
    // Takes ownership of `condition`.
    VexaCompGoto(VexaEngine* owner, VexaCompInterface* condition, VexaFunc* holder);
    ~VexaCompGoto() override;
    bool Run() override;

    VexaEngine* engine;
    VexaCompInterface* comp;
    VexaFunc* func;
    int target = -1;
    String label;
};

class VexaReturn : public VexaCommand {
public:
    explicit VexaReturn(VexaEngine* owner) : engine(owner) {}
    bool Run() override;

    VexaEngine* engine;
};

// A call of a script function compiled before the caller; script calls take no arguments.
class VexaScriptFuncCall : public VexaCommand {
public:
    VexaScriptFuncCall(VexaEngine* owner, VexaFunc* callee) : engine(owner), target(callee) {}
    bool Run() override;

    VexaEngine* engine;
    VexaFunc* target;  // not owned
};

} // namespace qel

#pragma once
// The compiled commands of script functions. A script function owns its commands; the run loop
// calls Run after it has moved its frame past the command.

#include <cstdint>
#include <memory>

#include "engine/script/VexaBinding.h"

namespace qel {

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
        binding->Invoke(args.get(), result);
        return true;
    }

    const VexaFuncMap* binding;          // not owned
    std::unique_ptr<uint32_t[]> args;
    int args_size;
};

} // namespace qel

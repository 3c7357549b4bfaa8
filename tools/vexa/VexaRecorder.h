#pragma once
// Recording host functions and host variables for the script runner, bound from declaration
// lines. A line is a declaration the engine reads ("void Show(string,int)", "int Flag"),
// optionally followed by "= N": the value a function answers (else 0) or a variable holds.
// Every call of a recording function prints one line, NAME(arg, arg, ...).

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/script/VexaBinding.h"

namespace qel {

class VexaEngine;

class VexaRecorder {
public:
    // Calls are printed to `output`.
    explicit VexaRecorder(std::FILE* output) : output(output) {}
    VexaRecorder(const VexaRecorder&) = delete;
    VexaRecorder& operator=(const VexaRecorder&) = delete;

    // Binds one line to `engine`. A line without tokens (blank, or a comment) binds nothing.
    // False with `error` set when the line cannot be read or the engine refuses it.
    bool BindLine(VexaEngine& engine, const std::u16string& line, std::string& error);

    // The storage of a host variable: every member starts at its address.
    union Slot {
        bool as_bool;
        int8_t as_int8;
        uint8_t as_uint8;
        int16_t as_int16;
        uint16_t as_uint16;
        int32_t as_int32;
        uint32_t as_uint32;
        int64_t as_int64;
        uint64_t as_uint64;
        float as_float;
        double as_double;
    };

private:
    struct Function {
        VexaRecorder* recorder = nullptr;
        std::string name;                 // UTF-8, as printed
        VexaHostResult answer = {};
    };

    bool BindFunction(VexaEngine& engine, const std::u16string& declaration, VexaTokenType type,
                      const std::u16string& name, const std::u16string& value, std::string& error);
    bool BindVariable(VexaEngine& engine, const std::u16string& declaration, VexaTokenType type,
                      const std::u16string& value, std::string& error);
    static void Record(const VexaFuncMap& binding, const uint32_t* args, VexaHostResult& result);

    std::FILE* output;
    std::vector<std::unique_ptr<Function>> functions;  // the bindings keep their addresses
    std::vector<std::unique_ptr<Slot>> variables;
};

// The printed form of one call of `binding` with its argument words, without the line end:
// integers in decimal, floats in the shortest form that reads back the same, bools as
// true/false, strings in double quotes with \ and " escaped.
std::string FormatHostCall(const std::string& name, const VexaFuncMap& binding,
                           const uint32_t* args);

} // namespace qel

#pragma once
// Script functions put together command by command, for tests of the run operations.

#include <gtest/gtest.h>

#include <memory>

#include "engine/script/VexaCommand.h"
#include "engine/script/VexaEngine.h"
#include "engine/script/VexaFunc.h"
#include "engine/script/VexaParse.h"

namespace qel::test {

// A new empty script function of the engine.
inline VexaFunc* AddTestFunc(VexaEngine& engine, const char16_t* name)
{
    auto func = std::make_unique<VexaFunc>(&engine, name);
    VexaFunc* f = func.get();
    engine.script_funcs.Add(name, std::move(func));
    return f;
}

// Appends a host call written as script text, "A(1)".
inline void AddTestCall(VexaEngine& engine, VexaFunc* func, const char16_t* text)
{
    VexaParse parse(&engine, text, -1);
    String name;
    ASSERT_EQ(parse.GetToken(name), VexaToken_Identifier);
    String paren;
    ASSERT_EQ(parse.GetToken(paren), VexaToken_LeftParen);
    const VexaFuncMap* binding = engine.FindFuncMap(name);
    ASSERT_NE(binding, nullptr);
    VexaSystemFuncCallFixed* call = parse.ParseSystemFuncCall(binding);
    ASSERT_NE(call, nullptr);
    func->AddCommand(call);
}

} // namespace qel::test

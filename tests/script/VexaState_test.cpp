/*
 * Checks that the Vexa script engine's call stack can be saved to a stream and loaded back, and
 * that loading rejects damaged data. The fixture builds two script functions whose calls land in
 * the fixture's A and Hook methods, and each call is recorded in `calls`. Hook pauses the engine
 * inside sub, so a run of main stops with both functions on the stack. The tests compare that
 * saved stack to the fixed bytes in `saved`, resume from the loaded state, feed in broken copies,
 * and jump to a goto flag after loading.
 */
#include "engine/core/MemStream.h"
#include "engine/script/VexaEngine.h"
#include "engine/script/VexaFunc.h"
#include "engine/script/VexaParse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "script/VexaAssembly.h"
#include "support/LogRecorder.h"

using namespace qel;

namespace {

// main: A(1); A(2); A(3); A(4); sub(); A(5)    sub: A(10); A(11); Hook(12); A(13)
class VexaState : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine is held as a VexaEngine so the tests can read run_state and call_stack
        // directly.
        engine.reset(static_cast<VexaEngine*>(CreateVexaEngine()));
        // Both bindings capture `this`, so script calls reach this fixture instance, and each test
        // starts with an empty `calls`.
        ASSERT_TRUE(engine->MapMemberFunction(u"void A(int)", this, &VexaState::A));
        ASSERT_TRUE(engine->MapMemberFunction(u"void Hook(int)", this, &VexaState::Hook));
        VexaFunc* sub = Func(u"sub");
        Call(sub, u"A(10)");
        Call(sub, u"A(11)");
        Call(sub, u"Hook(12)");
        Call(sub, u"A(13)");
        VexaFunc* main = Func(u"main");
        for (const char16_t* call : {u"A(1)", u"A(2)", u"A(3)", u"A(4)"}) Call(main, call);
        main->AddScriptFuncCall(sub);
        Call(main, u"A(5)");
    }

    void A(int32_t n) { calls.push_back(n); }
    void Hook(int32_t n)
    {
        calls.push_back(n);
        // Pausing here stops the run after 12 is recorded and before A(13), which leaves main
        // waiting under sub on the stack.
        engine->Pause();
    }

    VexaFunc* Func(const char16_t* name) { return test::AddTestFunc(*engine, name); }
    void Call(VexaFunc* func, const char16_t* text) { test::AddTestCall(*engine, func, text); }

    bool Load(const std::vector<uint8_t>& bytes)
    {
        MemStream stream;
        // Empty input skips the write, so LoadState sees an empty stream.
        if (!bytes.empty()) {
            EXPECT_EQ(stream.Write(bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
        }
        // The stream is rewound after writing so that LoadState reads from the first byte.
        stream.SetPosition(0);
        return engine->LoadState(stream);
    }

    std::unique_ptr<VexaEngine> engine;
    std::vector<int32_t> calls;
    test::LogRecorder log;
};

// main at next index 5, sub at next index 3.
const std::vector<uint8_t> saved = {
    0x02, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x6D, 0x00, 0x61, 0x00, 0x69, 0x00, 0x6E, 0x00,
    0x05, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x73, 0x00, 0x75, 0x00, 0x62, 0x00, 0x03, 0x00,
    0x00, 0x00};

TEST_F(VexaState, SavesTheStackByteForByte)
{
    ASSERT_TRUE(engine->Run(u"main"));
    ASSERT_EQ(engine->run_state, VexaRunState_Paused);
    MemStream stream;
    ASSERT_TRUE(engine->SaveState(stream));
    ASSERT_EQ(stream.GetSize(), int64_t(saved.size()));
    EXPECT_EQ(std::memcmp(stream.GetBuffer(), saved.data(), saved.size()), 0);
}

TEST_F(VexaState, LoadedStackResumesWhereItWasSaved)
{
    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(engine->call_stack.GetCount(), 2);
    EXPECT_TRUE(engine->Resume(nullptr));
    // Resuming finishes sub with 13, returns into main for 5, and leaves the stack empty.
    EXPECT_EQ(calls, (std::vector<int32_t>{13, 5}));
    EXPECT_TRUE(engine->call_stack.GetCount() == 0);
}

TEST_F(VexaState, DamagedStacksAreRefused)
{
    std::vector<uint8_t> truncated(saved.begin(), saved.begin() + 28);
    EXPECT_FALSE(Load(truncated));
    // After this failed load, the test expects exactly one frame to remain on the stack.
    EXPECT_EQ(engine->call_stack.GetCount(), 1);

    // A four-byte input on its own is accepted here and in the next check, while two bytes are
    // refused.
    EXPECT_TRUE(Load({0x00, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(engine->call_stack.GetCount() == 0);
    EXPECT_TRUE(Load({0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(Load({0x01, 0x00}));

    // A count far beyond what the stream holds fails at the first missing frame.
    EXPECT_FALSE(Load({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F}));
    EXPECT_TRUE(engine->call_stack.GetCount() == 0);

    std::vector<uint8_t> negative = saved;
    negative[30] = 0xFF, negative[31] = 0xFF, negative[32] = 0xFF, negative[33] = 0xFF;
    // The negative, too_far and unknown edits each fail and empty the stack, and they produce the
    // three logged errors below in that order.
    EXPECT_FALSE(Load(negative));
    EXPECT_TRUE(engine->call_stack.GetCount() == 0);
    std::vector<uint8_t> too_far = saved;
    too_far[30] = 0x05;
    EXPECT_FALSE(Load(too_far));
    EXPECT_TRUE(engine->call_stack.GetCount() == 0);

    std::vector<uint8_t> unknown = saved;
    unknown[24] = 0x74;  // "tub"
    EXPECT_FALSE(Load(unknown));
    EXPECT_TRUE(engine->call_stack.GetCount() == 0);
    EXPECT_EQ(log.Errors(), (std::vector<std::u16string>{
                                u"载入的调用堆栈中函数<sub>的指令索引<-1>不正确",
                                u"载入的调用堆栈中函数<sub>的指令索引<5>不正确",
                                u"载入的调用堆栈中没有函数<tub>",
                            }));
    String name;
    int index = 0;
    // With the stack emptied by the last failed load, no position is reported and resuming fails.
    EXPECT_FALSE(engine->GetPosition(name, index));
    EXPECT_FALSE(engine->Resume(nullptr));
}

TEST_F(VexaState, GotoAfterLoadJumpsInTheTopFunction)
{
    ASSERT_TRUE(engine->FindScriptFunc(u"sub")->AddGotoFlag(u"L"));  // at the end of sub
    ASSERT_TRUE(Load(saved));
    // The flag sits at the end of sub, so the jump skips A(13) and only main's A(5) runs.
    EXPECT_TRUE(engine->Goto(u"L"));
    EXPECT_TRUE(engine->Resume(u"sub"));
    EXPECT_EQ(calls, (std::vector<int32_t>{5}));
}

} // namespace

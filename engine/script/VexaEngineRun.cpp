// The run loop, the call stack and the run operations of the engine.

#include "engine/core/LogFrontEnds.h"
#include "engine/script/VexaEngine.h"
#include "engine/script/VexaFunc.h"

namespace qel {

namespace {

// Asked once before each command; true pauses the run with the frame still at that command, so
// Resume goes on from it. Null means no check.
bool (*run_interrupt)() = nullptr;

}  // namespace

void SetVexaRunInterrupt(bool (*interrupted)())
{
    run_interrupt = interrupted;
}

void VexaEngine::CallFunc(VexaFunc* func)
{
    // The frame is owned by call_stack and becomes the current (top) frame.
    current_frame = new ScriptFuncRunState{func, 0};
    call_stack.Add(current_frame);
}

bool VexaEngine::GotoIndex(VexaFunc* func, int index)
{
    const String func_name = func != nullptr ? func->name : String();
    if (index < 0) {
        LogInfo(u"VexaEngine执行GOTO时，指令索引<%s>:<%d>不正确！", func_name, index);
        return false;
    }
    VexaFunc* current = current_frame != nullptr ? current_frame->func : nullptr;
    if (current == nullptr || current != func) {
        LogInfo(u"VexaEngine执行GOTO时，当前函数对应不正确!\n要求为<%s>,实质为<%s>", func_name,
                current != nullptr ? current->name : String());
        return false;
    }
    current_frame->index = index;
    return true;
}

bool VexaEngine::ReturnFunc()
{
    call_stack.Delete(call_stack.GetCount() - 1);
    // The frame below becomes current; false when none is left, which ends RunLoop.
    current_frame = call_stack.GetObject(call_stack.GetCount() - 1);
    return current_frame != nullptr;
}

void VexaEngine::ClearCallStack()
{
    call_stack.Clear();
    current_frame = nullptr;
}

bool VexaEngine::RunLoop()
{
    // Counted so that Clear refuses while any loop runs, and so that the depth bound below can be
    // checked.
    ++run_depth;
    bool result = true;
    for (;;) {
        // Frame and state are taken afresh after every command: a host call may have paused,
        // stopped, moved or restarted this engine.
        ScriptFuncRunState* frame = current_frame;
        if (frame == nullptr) break;
        VexaFunc* func = frame->func;
        if (func == nullptr) {
            LogError(u"当前堆栈中的函数指针为NULL");
            result = false;
            break;
        }
        // An index at or past the end (after the last command, a label at the end, or a loaded
        // index equal to the count) returns to the calling frame, whose index already points past
        // its call.
        if (frame->index < 0 || frame->index >= func->GetCommandCount()) {
            if (!ReturnFunc()) break;
            continue;
        }
        // A bounded run stops before the command past its bound, paused, the frame at it.
        if (run_budget == 0 || (run_budget > 0 && run_depth > kMaxBoundedRunDepth)) {
            run_budget_spent = true;
            run_nested_too_deep = run_budget != 0;
            run_state = VexaRunState_Paused;
            break;
        }
        if (run_interrupt != nullptr && run_interrupt()) {
            run_state = VexaRunState_Paused;
            break;
        }
        // The budget is spent before the command runs, so a command that fails still counts.
        if (run_budget > 0) --run_budget;
        // Advanced before Run, so a jump or call made by the command overrides it, and a failed
        // command leaves the frame one past it.
        int index = frame->index++;
        if (!func->commands.GetObject(index)->Run()) {
            LogInfo(u"运行出错！<%s><%d>", func->name, index);
            result = false;
            break;
        }
        // A command that paused or stopped the engine ends the loop; the frame already points at
        // the next command.
        if (run_state != VexaRunState_Running) break;
    }
    --run_depth;
    return result;
}

// Empties the stack and pushes the named function at its first command, Running.
bool VexaEngine::BeginRun(const String& func_name)
{
    // The old stack goes first, so a name that is not found leaves no frames.
    ClearCallStack();
    VexaFunc* func = FindScriptFunc(func_name);
    if (func == nullptr) {
        LogInfo(u"没有找到起始函数<%s>", func_name);
        return false;
    }
    CallFunc(func);
    run_state = VexaRunState_Running;
    return true;
}

bool VexaEngine::Run(const String& func_name)
{
    return BeginRun(func_name) && RunLoop();
}

bool VexaEngine::Start(const String& func_name, const String& label)
{
    // Positions without running: the frame is pushed and Running, then moved to the label; a
    // missing label returns false with the frame left at index 0.
    return BeginRun(func_name) && Goto(label);
}

bool VexaEngine::RunFrom(const String& func_name, const String& label)
{
    return Start(func_name, label) && RunLoop();
}

bool VexaEngine::Resume(const char16_t* func_name)
{
    // Only null means "no name": an empty name is a name, and no function has it.
    bool named = func_name != nullptr;
    if (call_stack.GetCount() == 0) {
        if (!named) {
            LogInfo(u"不知道从那里开始运行");
            return false;
        }
        return Run(String(func_name));
    }
    // With frames, the top one resumes unless another name is given, which starts a fresh run of
    // that function instead.
    current_frame = call_stack.GetObject(call_stack.GetCount() - 1);
    if (current_frame->func == nullptr) {
        LogError(u"当前堆栈中的函数指针为NULL");
        return false;
    }
    if (named && current_frame->func->name.Compare(func_name) != 0) return Run(String(func_name));
    run_state = VexaRunState_Running;
    return RunLoop();
}

void VexaEngine::Pause()
{
    run_state = VexaRunState_Paused;
}

void VexaEngine::Stop()
{
    run_state = VexaRunState_Stopped;
    // Every frame is dropped, so a later Resume with no name has nowhere to start.
    ClearCallStack();
}

bool VexaEngine::Goto(const String& label)
{
    if (current_frame == nullptr) {
        if (call_stack.GetCount() == 0) {
            LogError(u"跳转时，虚拟机的当前运行函数不存在！呼叫堆栈中也没有函数！");
            return false;
        }
        // After LoadState there is no current frame, so the top saved frame is taken.
        current_frame = call_stack.GetObject(call_stack.GetCount() - 1);
    }
    VexaFunc* func = current_frame->func;
    if (func == nullptr) {
        LogError(u"当前堆栈中的函数指针为NULL");
        return false;
    }
    int index = func->FindLabel(label);
    if (index < 0) {
        LogInfo(u"没有在函数<%s>内找到跳转标识<%s>", func->name, label);
        return false;
    }
    return GotoIndex(func, index);
}

bool VexaEngine::GetPosition(String& func_name, int& index) const
{
    if (current_frame == nullptr || current_frame->func == nullptr) return false;
    func_name = current_frame->func->name;
    index = current_frame->index;
    return true;
}

int32_t VexaEngine::GetCommandLine(const String& func_name, int index) const
{
    const VexaFunc* func = FindScriptFunc(func_name);
    if (func == nullptr || index < 0 || size_t(index) >= func->command_lines.size()) return 0;
    return func->command_lines[size_t(index)];
}

} // namespace qel

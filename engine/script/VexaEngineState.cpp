// The saved call stack: a signed 32-bit frame count, then per frame from the bottom the function
// name in the stream form of a string and the signed 32-bit index of the next command, all
// little-endian. Save games carry it, so a loaded stack is checked against the compiled script.

#include "engine/core/LogFrontEnds.h"
#include "engine/core/Stream.h"
#include "engine/script/VexaEngine.h"
#include "engine/script/VexaFunc.h"

namespace qel {

namespace {

bool WriteInt32(Stream& stream, int32_t value)
{
    uint32_t bits = uint32_t(value);
    unsigned char bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
    return stream.WriteAll(bytes, 4);
}

bool ReadInt32(Stream& stream, int32_t& value)
{
    unsigned char bytes[4];
    if (!stream.ReadAll(bytes, 4)) return false;
    value = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                    uint32_t(bytes[3]) << 24);
    return true;
}

} // namespace

bool VexaEngine::SaveState(Stream& stream) const
{
    if (!WriteInt32(stream, call_stack.GetCount())) return false;
    for (int32_t i = 0; i < call_stack.GetCount(); ++i) {
        const ScriptFuncRunState* frame = call_stack.GetObject(i);
        const String name = frame->func != nullptr ? frame->func->name : String();
        if (!stream.WriteString(name) || !WriteInt32(stream, frame->index)) return false;
    }
    return true;
}

bool VexaEngine::LoadState(Stream& stream)
{
    ClearCallStack();
    int32_t count = 0;
    if (!ReadInt32(stream, count)) return false;
    // Frames are read one by one, so a count larger than the stream holds fails at the first
    // missing frame without being allocated.
    for (int32_t i = 0; i < count; ++i) {
        String name;
        if (stream.ReadString(name) < 0 || name.IsEmpty()) return false;
        VexaFunc* func = FindScriptFunc(name);
        int32_t index = 0;
        if (!ReadInt32(stream, index)) return false;
        if (func == nullptr) {
            LogError(u"载入的调用堆栈中没有函数<%s>", name);
            ClearCallStack();
            return false;
        }
        if (index < 0 || index > func->GetCommandCount()) {
            LogError(u"载入的调用堆栈中函数<%s>的指令索引<%d>不正确", name, index);
            ClearCallStack();
            return false;
        }
        call_stack.Add(new ScriptFuncRunState{func, index});
    }
    // No current frame: Resume or Goto takes the top frame.
    return true;
}

} // namespace qel

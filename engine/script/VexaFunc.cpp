/*
 * Builds a compiled function's labels and locals: a label stores the command count at the moment
 * it is added, so it names the next command appended, and FindLabel gives that index or -1.
 */
#include "engine/script/VexaFunc.h"

#include "engine/core/LogFrontEnds.h"

namespace qel {

bool VexaFunc::AddGotoFlag(const String& label)
{
    if (labels.Find(label) >= 0) {
        LogError(u"添加跳转标识符<%s>失败，这个标识符重复了！", label);
        return false;
    }
    // A label added after the last command gets an index equal to the count, which the run loop
    // treats as leaving the function.
    return labels.Add(label, GetCommandCount()) != nullptr;
}

int VexaFunc::FindLabel(const String& label) const
{
    int index = -1;
    labels.Get(label, index);
    return index;
}

VexaValueInterface* VexaFunc::AddValue(int32_t type_id, const String& value_name)
{
    if (locals.Find(value_name) != nullptr) {
        LogError(u"添加变量失败，变量名称<%s>重复！", value_name);
        return nullptr;
    }
    VexaValueInterface* value = CreateVexaScriptValue(engine, type_id, name, value_name);
    if (value == nullptr) {
        LogError(u"变量<%s>的类型无法实别，id=%d", value_name, type_id);
        return nullptr;
    }
    locals.Add(value_name, std::unique_ptr<VexaValueInterface>(value));
    return value;
}

} // namespace qel

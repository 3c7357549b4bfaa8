#include "engine/script/VexaFunc.h"

#include <algorithm>

#include "engine/core/LogFrontEnds.h"

namespace qel {

namespace {

using Label = std::pair<String, int>;

std::vector<Label>::const_iterator FindPlace(const std::vector<Label>& labels, const String& name)
{
    return std::lower_bound(labels.begin(), labels.end(), name,
                            [](const Label& l, const String& n) { return l.first.Compare(n) < 0; });
}

} // namespace

bool VexaFunc::AddGotoFlag(const String& label)
{
    auto it = FindPlace(labels, label);
    if (it != labels.end() && it->first.Compare(label) == 0) {
        LogError(u"添加跳转标识符<%s>失败，这个标识符重复了！", label);
        return false;
    }
    labels.emplace(it, label, GetCommandCount());
    return true;
}

int VexaFunc::FindLabel(const String& label) const
{
    auto it = FindPlace(labels, label);
    return it != labels.end() && it->first.Compare(label) == 0 ? it->second : -1;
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

#include "engine/script/VexaCommand.h"

#include "engine/core/LogFrontEnds.h"
#include "engine/script/VexaComp.h"
#include "engine/script/VexaEngine.h"
#include "engine/script/VexaFunc.h"
#include "engine/script/VexaVM.h"

namespace qel {

namespace vexa_detail {
uint64_t host_calls = 0;
}

uint64_t GetVexaHostCallCount() { return vexa_detail::host_calls; }

namespace {

// The command index of `label` in `func`, kept in `target` once found.
int ResolveLabel(VexaFunc* func, const String& label, int& target)
{
    if (target == -1) target = func->FindLabel(label);
    if (target == -1) LogError(u"在函数<%s>没有找到跳转标识<%s>", func->name, label);
    return target;
}

} // namespace

bool VexaGoto::Run()
{
    return engine->GotoIndex(func, ResolveLabel(func, label, target));
}

VexaCompGoto::VexaCompGoto(VexaEngine* owner, VexaCompInterface* condition, VexaFunc* holder)
    : engine(owner), comp(condition), func(holder)
{
}

VexaCompGoto::~VexaCompGoto()
{
    delete comp;
}

bool VexaCompGoto::Run()
{
    if (comp->Compare()) return true;
    return engine->GotoIndex(func, ResolveLabel(func, label, target));
}

bool VexaReturn::Run()
{
    // A return from the bottom function ends the run normally.
    engine->ReturnFunc();
    return true;
}

bool VexaScriptFuncCall::Run()
{
    engine->CallFunc(target);
    return true;
}

} // namespace qel

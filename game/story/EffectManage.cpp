#include "game/story/EffectManage.h"

namespace avg {

EffectManage::EffectManage(qel::VexaVM* vm_in, BackManage* back_in, CharManage* characters_in, GameDialogBox* box_in)
    : vm(vm_in), back(back_in), characters(characters_in), box(box_in) {}

EffectManage::~EffectManage() = default;

void EffectManage::StopAllEffects() {}

}  // namespace avg

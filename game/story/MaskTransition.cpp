/*
 * Holds the installed maker in a file-scope pointer. CreateMaskTransition uses it when set and
 * ImageFade::Create otherwise, logging any null result.
 */
#include "game/story/MaskTransition.h"

#include "engine/core/LogFrontEnds.h"
#include "game/story/ImageFade.h"

namespace avg {

namespace {

MaskTransitionMaker transition_maker = nullptr;

}  // namespace

void SetMaskTransitionMaker(MaskTransitionMaker maker) { transition_maker = maker; }

MaskTransition* CreateMaskTransition(int32_t mask) {
    MaskTransition* transition = transition_maker != nullptr ? transition_maker(mask) : ImageFade::Create(mask);
    if (transition == nullptr) qel::LogInfo(u"不能建立遮罩过渡: %d", mask);
    return transition;
}

}  // namespace avg

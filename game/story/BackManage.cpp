#include "game/story/BackManage.h"

namespace avg {

BackManage::BackManage(GameStateControl* control_in, qel::VexaVM* vm_in) : control(control_in), vm(vm_in) {}

BackManage::~BackManage() = default;

void BackManage::ClearBackgroundAll() {}

}  // namespace avg

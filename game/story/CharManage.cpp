#include "game/story/CharManage.h"

namespace avg {

CharManage::CharManage(GameStateControl* control_in, qel::VexaVM* vm_in) : control(control_in), vm(vm_in) {}

CharManage::~CharManage() = default;

void CharManage::ClearCharacters() {}

}  // namespace avg

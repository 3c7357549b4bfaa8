#include "game/story/SelectUnit.h"

namespace avg {

SelectUnit::SelectUnit(GameStateControl* control_in, GameValue* values_in, qel::VexaVM* vm_in)
    : control(control_in), values(values_in), vm(vm_in) {}

SelectUnit::~SelectUnit() = default;

}  // namespace avg

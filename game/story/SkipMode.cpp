#include "game/story/SkipMode.h"

namespace avg {

bool SkipMode = false;

}  // namespace avg

#include "game/story/StoryFailure.h"

namespace avg {

qel::String StoryFailure;

}  // namespace avg

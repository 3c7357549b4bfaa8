#pragma once
// Why the story ended the run: the error line of the story script that could not go on (missing,
// failing to compile or failing to run), "剧情脚本<Script\main01.CPP>编译失败，游戏结束"; empty
// while no story has failed. The game's entry then ends the program with its own exit status.
// Main thread only.
#include "engine/core/String.h"

namespace avg {

extern qel::String StoryFailure;

}  // namespace avg

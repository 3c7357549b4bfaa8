// The program's entry: the one application around the game's entry.
#include "engine/app/GameApplication.h"

int main(int argc, char** argv) { return qel::RunProgram(argc, argv, &GameMain); }

#pragma once
// The game folder: the folder that holds the game's two required archives, "Data.KAR" and
// "Local.KAR" (each a file or a folder laid out the same way; names match without regard to
// case, as the game's data expects). The program changes into it before the application is made,
// so that every relative path of the game (the archives, the icon, the GUI folder) means it.
#include <string>

namespace avg {

// True when the folder holds "Data.KAR" and "Local.KAR".
bool IsGameFolder(const std::u16string& folder);

// Picks the game folder, in this order: the argument when one is given (no other folder is tried
// then); the current folder when it is a game folder; "game" beside the program's folder (the
// folder the game-data build writes). Engine paths. False, with a message naming what was tried,
// when none is a game folder.
bool ChooseGameFolder(const std::u16string* argument, const std::u16string& current,
                      const std::u16string& program_folder, std::u16string* folder, std::u16string* message);

}  // namespace avg

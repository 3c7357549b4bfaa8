#pragma once
// The game's own folder below the user's application-data folder, which holds the settings, the
// cross-save progress, the saved games and the "History" folder of read messages.
#include "engine/core/String.h"

namespace qel {
class TDFNode;
}

namespace avg {

// "<AppData>\Larkwood\Kestrin", where <AppData> is the application-data folder of the engine's
// system texts, or the host's own while the engine has not filled them in. Empty when neither is
// known, so that nothing is ever written relative to the current folder or the root.
qel::String GetUserDataFolder();

// The game's folder, "\" and name; empty when the folder is unknown.
qel::String GetUserDataPath(const char16_t* name);

// Reads a tree of the game's folder; false when the folder is unknown, the file is missing or it
// is no whole tree.
bool LoadUserTree(const char16_t* name, qel::TDFNode& root);
// Writes a tree into the game's folder through a temporary file renamed over the old one. False
// (logged, the old file untouched) when the folder is unknown or the file cannot be written.
bool SaveUserTree(const char16_t* name, const qel::TDFNode& root);

}  // namespace avg

#pragma once
// The game's own folder below the user's application-data folder, which holds the settings, the
// cross-save progress, the saved games and the "History" folder of read messages.
#include "engine/core/String.h"

namespace avg {

// "<AppData>\Larkwood\Kestrin", where <AppData> is the application-data folder of the engine's
// system texts, or the host's own while the engine has not filled them in. Empty when neither is
// known, so that nothing is ever written relative to the current folder or the root.
qel::String GetUserDataFolder();

// The game's folder, "\" and name; empty when the folder is unknown.
qel::String GetUserDataPath(const char16_t* name);

}  // namespace avg

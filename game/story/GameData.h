#pragma once
// The game's archives and its table of interface texts, and the global start and end of the
// game's data.
//
// The archives are looked for in the current folder: "Data.KAR" (pictures, music, sounds,
// movies, list files) and "Local.KAR" (scripts, "System.list", the screens' pictures) are
// required, "Voice.KAR" is optional. Each may be an archive file or a folder laid out the same
// way. Main thread only: the archives are opened, used and deleted there.
#include <memory>

#include "engine/core/KAR.h"
#include "engine/core/PList.h"

namespace avg {

extern std::unique_ptr<qel::KAR> DataArchive;
extern std::unique_ptr<qel::KAR> LocalArchive;
extern std::unique_ptr<qel::KAR> VoiceArchive;  // null when there is no "Voice.KAR"

// The lines of "System.list" in "Local.KAR": key, tab, text.
extern qel::PList SystemText;

// Opens the three archives and reads "System.list" (a missing list leaves the table empty).
// False when "Data.KAR" or "Local.KAR" cannot be opened; the archive layer logs why.
bool OpenArchives();

// The text of the key (compared exactly, case-sensitive), or null when the table lacks it. Valid
// while the table holds the entry.
const char16_t* GetSystemText(const char16_t* key);

// The start and end of the game's global data, after and before the engine runs: the message
// skin and fonts, the tables that the data scripts fill, the system sounds and the voice volume;
// at the end the music, effect and voice players (before OpenAL closes), then the archives.
void InitGameData();
// InitGameData without the message skin and fonts, which the caller loads (InitMessageSkin)
// before a screen draws with them: the program loads them when the logo hands over to the
// title, so that its first frame does not wait for them.
void InitGameTables();
void FreeGameData();
// Deletes the three archives (each may be none), which ends their loader threads.
void CloseArchives();

}  // namespace avg

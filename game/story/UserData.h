#pragma once
// The game's own folder below the user's application-data folder, which holds the settings, the
// cross-save progress, the saved games and the "History" folder of read messages.
//
// The settings, the progress and the read-message files are the player's and cannot be made
// again: a damaged one is never written over. It is moved aside to "<file>.damaged" (the last
// one found is kept), with one log line that names it, and the file as it was before the last
// write that replaced it, "<file>.previous", takes its place when it is whole.
#include <string_view>

#include "engine/core/String.h"

namespace qel {
class TDFNode;
}

namespace avg {

inline constexpr char16_t kPreviousCopyEnding[] = u".previous";
inline constexpr char16_t kDamagedCopyEnding[] = u".damaged";

// A path as the platform layer takes it.
inline std::u16string_view PathView(const qel::String& path) {
    return path.IsEmpty() ? std::u16string_view() : std::u16string_view(path.GetText(), size_t(path.GetLength()));
}

// "<AppData>\Larkwood\Kestrin", where <AppData> is the application-data folder of the engine's
// system texts, or the host's own while the engine has not filled them in. Empty when neither is
// known, so that nothing is ever written relative to the current folder or the root.
qel::String GetUserDataFolder();

// The game's folder, "\" and name; empty when the folder is unknown.
qel::String GetUserDataPath(const char16_t* name);

// Removes what saves killed before their end left in the game's folder and in "History"
// (temporaries of replacing writes that no running copy holds), with a log line per folder.
void RemoveStaleUserTemporaries();

// Moves a damaged user file to path + ".damaged"; the new path, empty (logged) when it cannot
// be moved.
qel::String SetDamagedFileAside(const qel::String& path);
// The one line on a damaged file found while reading: where it was kept (kept, empty when it
// could not be moved) and which copy took its place (previous, empty when none could).
void LogDamagedFile(const qel::String& path, const qel::String& kept, const qel::String& previous);

// Reads a tree of the game's folder; false when the folder is unknown, the file is missing or it
// is no whole tree. A file that is no whole tree is set aside, and its last good copy is read and
// written back in its place instead (true then).
bool LoadUserTree(const char16_t* name, qel::TDFNode& root);
// Writes a tree into the game's folder through a temporary file renamed over the old one, which
// stays as the last good copy when it is a whole tree (a damaged one is set aside first). False
// (logged, the old file untouched) when the folder is unknown or the file cannot be written.
bool SaveUserTree(const char16_t* name, const qel::TDFNode& root);

}  // namespace avg

#pragma once
// The game's own folder below the user's application-data folder, which holds the settings, the
// cross-save progress, the saved games and the "History" folder of read messages.
//
// The settings, the progress and the read-message files are the player's and cannot be made
// again: a damaged one is never written over. A copy of it is kept as "<file>.damaged", or where
// a file or folder holds that name, under the first of "<file>.damaged.2" to "<file>.damaged.9"
// that nothing holds, so that the copy of an earlier damage stays beside it (a name that holds
// the same bytes already is their copy); where all of them are taken, the file under them changed
// longest ago gives way to it (a folder never does), and the log says which. One log line names
// the copy and says what was done, and the file as it was before the last write that replaced it,
// "<file>.previous", takes its place in one step when it is whole. No step of this leaves the
// file's own name empty; where no copy of the damaged file can be kept (the disk is full, folders
// hold every name), it stays as it is and nothing is written over it.
#include <functional>
#include <string_view>

#include "engine/core/String.h"

namespace qel {
class MemStream;
class TDFNode;
}

namespace avg {

inline constexpr char16_t kPreviousCopyEnding[] = u".previous";
inline constexpr char16_t kDamagedCopyEnding[] = u".damaged";
// The names a damaged copy may take: "<file>.damaged", then "<file>.damaged.2" and on.
inline constexpr int kDamagedCopyNames = 9;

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

// Removes what saves killed before their end left in the game's folder and in "History": the
// temporaries of the files the game writes there (settings, progress, saved games and their
// pictures, read-message files, and their kept copies) that no running copy holds, with a log
// line per folder. Files of other names stay.
void RemoveStaleUserTemporaries();

// Keeps a copy of a damaged user file as path + ".damaged" (or the next free name, above); the
// file itself stays under its name until the caller replaces it. The copy's path, empty (logged)
// when no copy can be kept.
qel::String KeepDamagedCopy(const qel::String& path);
// The one line on a damaged file found while reading: where it was kept (kept, empty when it
// could not be kept), which copy was read instead (previous, empty when none could be) and
// whether what was read took the damaged file's place (replaced).
void LogDamagedFile(const qel::String& path, const qel::String& kept, const qel::String& previous, bool replaced);

// What a file's own content must hold beyond one whole tree (its lists and counts filling their
// values exactly, the nodes that the game writes and no others in their place): empty when the
// tree holds it, else a short text of what failed, for the log line. A tree that fails is damaged
// as a cut file is.
using TreeCheck = std::function<qel::String(const qel::TDFNode&)>;

// Reads a tree of the game's folder; false when the folder is unknown, or the file and its last
// good copy are both missing or not whole. Whole is a regular file holding one whole tree that
// passes check (when given); anything else is damaged: a copy of it is kept, the log names it and
// what failed, and the last good copy is read and written in its place instead (true then). A
// missing file with a whole last good copy reads that copy (true).
bool LoadUserTree(const char16_t* name, qel::TDFNode& root, const TreeCheck& check = nullptr);
// Writes a tree into the game's folder through a temporary file that replaces the old one, which
// stays as the last good copy only when it is whole as above (of a damaged one a copy is kept
// first). False (logged, the old file untouched) when the folder is unknown, the file cannot be
// written, or it is damaged and no copy of it can be kept.
bool SaveUserTree(const char16_t* name, const qel::TDFNode& root, const TreeCheck& check = nullptr);
// The same for a file that several running copies of the game change: merge takes in what the
// file holds (when it is whole), then write puts this copy's tree into the stream. When another
// copy replaced the file between the read and the write, what it wrote is merged in too when it
// is whole, and the tree written again, so that the file ends with what both had; a damaged file
// found there is kept as a damaged copy and not merged, and the second write leaves this copy's
// whole file, not that one, as the last good copy.
bool SaveMergedUserTree(const char16_t* name, const std::function<void(const qel::TDFNode&)>& merge,
                        const std::function<void(qel::MemStream&)>& write, const TreeCheck& check = nullptr);

}  // namespace avg

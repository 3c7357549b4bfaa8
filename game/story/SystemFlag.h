#pragma once
// What belongs to the player rather than to one saved game: the seen lists (chapters, pictures,
// music, movies, choices ever chosen) and the named integer flags, kept in "Game.TDF" in the
// game's user folder. Main thread only.
//
// "Game.TDF": the root's children "Chapter", "Event", "BGM", "Movie" and "Select" (each only when
// its list is not empty) hold a list as a u32 count and stream strings; "System Flag" (always)
// holds an int32 count and, in ascending name order, a stream string name and an int32 value per
// flag. The file is the player's and may be copied or damaged: it is whole only when every child
// is one of these, without children, and holds its form exactly (each count and length inside the
// value, the entries filling it with no byte over, the flags' count not negative). A file that is
// not whole is damaged as a cut one is (see UserData.h): it is never read in part.
#include <cstdint>

#include "engine/core/IndexData.h"
#include "engine/core/String.h"
#include "engine/core/StringList.h"
#include "engine/script/VexaVM.h"

namespace avg {

// Names of the chapter, picture, music and movie lists are lower-cased (A to Z) on every add and
// test; so are the choice keys. The lists hold no duplicates.
extern qel::StringList ChapterSeenList;  // story scripts made current
extern qel::StringList EventSeenList;    // pictures marked seen
extern qel::StringList BGMSeenList;      // music titles marked heard
extern qel::StringList MovieSeenList;    // movies played
extern qel::StringList SelectList;       // choice keys ever chosen

// The named flags; names compare exactly (case-sensitive).
extern qel::IndexData<qel::String, int> SystemFlag;

// Reads "Game.TDF" (a damaged file gives way to its last good copy, see UserData.h). False when
// it is missing or cannot be read: the chapter, picture, music and movie lists and the flags are
// then empty.
bool LoadSystemFlag();
// Writes "Game.TDF" through a temporary file that replaces the old one. Several copies of the game
// may share the folder: under the lock file "Game.TDF.lock", what the file holds is merged in
// first, so the lists keep every entry of both sides, a flag that only the other side changed
// since this copy last read or wrote the file takes its value, and a flag both changed keeps the
// greater value; the merged lists and flags are then this copy's too. A copy that cannot have the
// lock within two seconds merges as well, and a file that another copy wrote between the read and
// the write is merged in and the file written again. False (logged, the old file untouched) when
// it cannot be written.
bool SaveSystemFlag();

void SetChapterSeen(const char16_t* name);
bool IsChapterSeen(const char16_t* name);
// The seen chapters that the chapter table names.
int CountSeenChapters();

void SetReadyCG(const char16_t* name);
bool IsCGSeen(const char16_t* name);
// Seen pictures whose upper-cased name + ".KPT" is a line of "Event\AllCG.list" in the data
// archive, and the number of its lines.
int CountSeenCGs();
int CountAllCGs();

void SetMovieSeen(const char16_t* name);
bool IsMovieSeen(const char16_t* name);
// Against the lines of "Movie\files.list".
int CountSeenMovies();
int CountAllMovies();

void SetReadyMusic(const char16_t* name);
bool IsMusicSeen(const char16_t* name);
// Against the lines of "BGM\files.list".
int CountSeenMusic();

void AddChosenSelect(const char16_t* key);
bool IsSelectChosen(const char16_t* key);
int GetSelectCount();

// The flag's value, 0 when it is not set.
int GetSystemFlag(const char16_t* name);
void SetSystemFlag(const char16_t* name, int value);

// Runs "Define.CPP" with "void set(string,int)" setting flags; what it sets overwrites what was
// loaded or set before.
bool RunDefineScript();
// Binds the command of "Define.CPP"; false when the engine refuses it.
bool BindDefineCommands(qel::VexaVM& engine);

}  // namespace avg

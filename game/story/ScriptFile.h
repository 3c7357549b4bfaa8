#pragma once
// Story and data scripts read from the "Script\" folder of "Local.KAR", and the data scripts that
// fill the game's tables, each run once in an engine of its own.
#include <cstdint>
#include <memory>

#include "engine/core/String.h"
#include "engine/script/VexaVM.h"

namespace avg {

// Reads "Script\<name>" from the local archive: UTF-16LE text after a 2-byte byte-order mark.
// The first 2 bytes are skipped whatever they hold (a script saved without the mark loses its
// first unit) and an odd last byte is ignored. Returns the number of units in text (not
// terminated), or 0 with text null when the archive or the file is missing, the file holds fewer
// than 4 bytes, it cannot be read whole (logged), or the name would leave the folder (logged).
int32_t ReadScriptText(const char16_t* name, std::unique_ptr<char16_t[]>& text);

// Whether "Script\<name>" of the local archive begins with the UTF-16LE byte-order mark that
// ReadScriptText passes over; false also when it cannot be read.
bool HasScriptTextMark(const char16_t* name);

// True when the story script that a unit makes current by this name ("Script\<name lower-cased>.CPP")
// reads any text.
bool IsStoryScript(const qel::String& name);

// True when the name (any case, without ".CPP") is that of a data script: "Music", "Chapter",
// "Character", "Ending", "Movie", "ShortCut" or "Define", which fill the game's tables and are no
// story to go on in.
bool IsDataScript(const qel::String& name);

// Writes what the engine's last compile of the script at `path` ("Script\main00.CPP") left out
// or will fail on into the log, one line a note in the script checker's words
// ("Script\main00.CPP:3: MES: no ")" closes the call: ..."). When the compile failed, the first
// note is also put on the console, and so are the notes that say where and why the compile
// stopped, when the first is not one of them (a call left out above the place that failed it).
// Nothing for an engine that keeps no notes.
void LogCompileNotes(const qel::VexaVM& engine, const qel::String& path, bool failed);

// The commands a script may run between two frames: the story in each frame, a data script in
// its one run. What an author writes between two waits runs in one frame: a few to a few hundred
// commands (variables, flags, the stage set up, a counting loop), and a data script one command
// an entry of its table (hundreds, a few thousand in a large game); a loop that never waits runs on until it is stopped. A million lies far above
// any such stretch and still stops a loop within about a frame's time (a command takes some tens
// of nanoseconds): the run then fails, naming the line, instead of freezing the game.
inline constexpr int64_t kCommandsPerFrame = 1000000;

// Compiles the script into the engine and runs its "main" from an empty call stack: the result
// of that run. False when nothing was read or the script does not compile (the engine logs why,
// and the notes of the compile are logged); a script that does not compile is not run. The run
// executes kCommandsPerFrame commands at most: a main that has not come to its end by then (a
// loop with no way out) is stopped there, with an error line that names the script, the function
// and the line where it stood, and the result is false; what it did before stays done.
bool RunScriptFile(qel::VexaVM& engine, const char16_t* name);

// Binds the script's commands into the engine; false when a binding is refused.
using DataScriptBinder = bool (*)(qel::VexaVM& engine);

// Runs a data script once in a fresh engine with the commands that bind puts in, then deletes
// the engine. The texts the engine hands to the commands die with it, so handlers copy them.
bool RunDataScript(const char16_t* name, DataScriptBinder bind);

}  // namespace avg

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

// Writes what the engine's last compile of the script at `path` ("Script\main00.CPP") left out
// or will fail on into the log, one line a note in the script checker's words
// ("Script\main00.CPP:3: MES: no ")" closes the call: ..."). When the compile failed, the first
// note is also put on the console, and so are the notes that say where and why the compile
// stopped, when the first is not one of them (a call left out above the place that failed it).
// Nothing for an engine that keeps no notes.
void LogCompileNotes(const qel::VexaVM& engine, const qel::String& path, bool failed);

// Compiles the script into the engine and runs its "main" from an empty call stack: the result
// of that run. False when nothing was read or the script does not compile (the engine logs why,
// and the notes of the compile are logged); a script that does not compile is not run.
bool RunScriptFile(qel::VexaVM& engine, const char16_t* name);

// Binds the script's commands into the engine; false when a binding is refused.
using DataScriptBinder = bool (*)(qel::VexaVM& engine);

// Runs a data script once in a fresh engine with the commands that bind puts in, then deletes
// the engine. The texts the engine hands to the commands die with it, so handlers copy them.
bool RunDataScript(const char16_t* name, DataScriptBinder bind);

}  // namespace avg

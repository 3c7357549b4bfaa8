#pragma once
// What a compile left out, said to a script's author: one line per note of the engine,
// "PATH:LINE: what", and how many more there were than the engine kept. The script checker
// prints these lines and the game writes them into its log, in the same words.

#include <vector>

#include "engine/core/String.h"
#include "engine/script/VexaCompileNote.h"

namespace qel {

class VexaEngine;

// What one note of the engine's last compile says, without its place: "MES: the arguments do not
// fit "void MES(string)": the call is left out".
String DescribeCompileNote(const VexaEngine& engine, const VexaCompileNote& note);

// The lines for the notes of the engine's last compile of the script at `path`; none when it left
// nothing out.
std::vector<String> DescribeCompileNotes(const VexaEngine& engine, const String& path);

} // namespace qel

#pragma once
// What a compile left out, said to a script's author: one line per note of the engine,
// "FILE:LINE: what", and how many more there were than the engine kept.

#include <string>
#include <vector>

namespace qel {

class VexaEngine;

// The lines for the notes of the engine's last compile of the file at `path`; none when it left
// nothing out.
std::vector<std::string> DescribeCompileNotes(const VexaEngine& engine, const std::string& path);

} // namespace qel

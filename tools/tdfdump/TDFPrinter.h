#pragma once
// Prints a TDF tree as indented UTF-8 text, one node a line, children in the order the tree holds
// them: two spaces per level, the name, the value's byte count in square brackets, then the value
// where it reads as something: the text in double quotes when the bytes are exactly one stored
// string of at least one unit; else, for values of 1, 2, 4 or 8 bytes, the little-endian signed
// integer in decimal; else the bytes in hex: the first 16 ("..." when there are more), or all of
// them with whole_values (lists and flag tables are longer). Control characters, quotes and
// backslashes in texts are written as escapes, so each node stays one line.
#include <string>

namespace qel {
class TDFNode;
}

namespace tdfdump {

std::string PrintTree(const qel::TDFNode& root, bool whole_values = false);

}  // namespace tdfdump

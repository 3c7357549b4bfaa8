#pragma once
// Prints a TDF tree as indented UTF-8 text, one node a line, children in the order the tree holds
// them: two spaces per level, the name, the value's byte count in square brackets, then the value
// where it reads as something:
// - the text in double quotes when the bytes are exactly one stored string (a 32-bit unit count,
//   then the UTF-16LE units) of at least one unit of whole text;
// - the texts in double quotes between square brackets, separated by ", ", when the bytes are
//   exactly a string list (a 32-bit count, then that many stored strings) of whole texts, not all
//   empty (the seen lists); the first 4 and "..." when there are more, or all with whole_values;
// - for values of 1, 2, 4 or 8 bytes, the little-endian signed integer in decimal;
// - else the bytes in hex: the first 16 ("..." when there are more), or all of them with
//   whole_values (flag tables are longer).
// Whole text has no control character but tab, line feed and carriage return (no U+0000..U+001F
// else, no U+007F..U+009F), only surrogates in high-low pairs, and neither U+FFFE nor U+FFFF;
// anything else is binary and shown as such. Tabs, line ends, quotes and backslashes in texts,
// and control characters in names, are written as escapes, so each node stays one line.
#include <string>

namespace qel {
class TDFNode;
}

namespace tdfdump {

std::string PrintTree(const qel::TDFNode& root, bool whole_values = false);

}  // namespace tdfdump

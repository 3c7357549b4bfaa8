#pragma once
// A key/value list of strings read from a plain text file, one pair per line, looked up by binary
// search on the key (ordinal, case-sensitive). A key may stand more than once.
//
// A line splits at its first TAB, else its first space, else its first '='; the key is everything
// before the separator, unchanged; the value is the rest once the run of TABs, spaces and '=' right
// after the separator is skipped. Lines shorter than two units or without a separator are skipped.
// There is no comment syntax and no escaping. Files are read as StringList reads text and written
// as UTF-16LE with a byte-order mark, one "key TAB value LF" line per entry in descending key order.
#include <cstdint>

#include "engine/core/IndexData.h"
#include "engine/core/String.h"

namespace qel {

class KAR;
class StringList;

class PList : public IndexData<String, String> {
public:
    PList() = default;
    ~PList() override = default;

    // Adds the pair of one line; false when the line is too short or has no separator.
    virtual bool AddLine(const String& line);
    // Reading adds to the entries already there; false (the list unchanged) when the file or the
    // archive entry cannot be opened.
    virtual bool LoadFromFile(const char16_t* path);
    virtual bool LoadFromKAR(KAR* archive, const char16_t* name);
    // Creates or replaces the file, never leaving a half-written one in place of a good one; false
    // (with a log line) when it cannot be written.
    virtual bool SaveToFile(const char16_t* path);

    // Passes the lines to AddLine from the last to the first.
    void AddLines(const StringList& lines);
    // The entry at the index; false outside 0..count-1.
    bool Get(int32_t index, String& key, String& value) const;
    using IndexData<String, String>::Get;
};

}  // namespace qel

#pragma once
// A list of text lines. Reads text files in the encodings of the game's data, told apart by the
// byte-order mark (UTF-16LE, UTF-16BE, UTF-8, else 8-bit text in a code page), from a stream, a
// file or an archive, and saves and loads itself on streams: a 32-bit line count, then each line
// in the stream form of a string.
//
// The list owns its strings. A line never holds CR or LF. One thread uses a list at a time.
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "engine/core/DataObject.h"
#include "engine/core/ObjectList.h"
#include "engine/core/Property.h"
#include "engine/core/String.h"

namespace qel {

class KAR;
class Stream;

class StringList : public DataObject {
public:
    StringList();
    ~StringList() override;
    StringList(const StringList&) = delete;
    StringList& operator=(const StringList&) = delete;

    int GetCount() const;
    Property<const int> Count;  // read-only: the number of lines
    // The line at the index; null outside 0..count-1. Lines change only through the list.
    const String* GetItem(int index) const;

    // Each Add appends a line and returns its index.
    int Add(const String& line);                  // shares the string's buffer
    int Add(const char16_t* text);                // a copy of a terminated text
    int Add(const char16_t* text, int length);    // a copy of length units
    int Add(const char* text, int code_page);     // a terminated 8-bit text, converted
    int Add(const char* text, int byte_length, int code_page);
    void Clear();
    // The index of the last line equal to the string (as Compare finds them equal); -1 when
    // absent. Looked up in an index of the lines, made at the first Find and kept up to date by
    // every Add after it, so that finding each of many lines costs about as much as adding it.
    int Find(const String& line) const;

    // Replaces the lines by the whole stream read as text. The code page applies only to text
    // without a byte-order mark (0: the system's default page).
    void LoadText(Stream* stream, int code_page);
    // False (the list untouched) when the file or the archive entry cannot be opened.
    bool LoadTextFile(const char16_t* path, int code_page);
    bool LoadTextFromKAR(KAR* archive, const char16_t* path, int code_page);

    // The stream form. Saving stops with false at the first line that fails; loading appends and
    // stops with false at the first line that does not arrive, keeping the lines read before.
    bool SaveToStream(Stream* stream) override;
    bool LoadFromStream(Stream* stream) override;

private:
    int Append(String* line);
    void IndexLine(int index) const;

    ObjectList<String> lines;
    // Of each distinct text, the index of its last line; the keys view the lines' own buffers,
    // which never change while the list holds them. A line without units has its own slot, as
    // Compare tells it from a line that starts with a zero unit.
    mutable std::unordered_map<std::u16string_view, int> index_;
    mutable int last_empty_line_ = -1;
    mutable bool indexed_ = false;
};

}  // namespace qel

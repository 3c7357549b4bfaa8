#include "engine/core/StringList.h"

#include <memory>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/core/KAR.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/Stream.h"

namespace qel {

namespace {

// Text files larger than this are not read as text.
constexpr int64_t kMaxTextBytes = INT32_MAX;

struct LineSpan {
    size_t start;
    size_t length;
};

// Splits units (or bytes) into lines: CR or LF ends a line, an LF right after it belongs to the
// same line end (so CR LF and LF LF end one line, CR CR two), and a zero ends the text. Text after
// the last line end is the last line; a text ending with a line end has no empty last line.
template <typename Unit>
std::vector<LineSpan> SplitLines(const Unit* data, size_t count) {
    std::vector<LineSpan> spans;
    size_t line_start = 0;
    size_t i = 0;
    while (i < count && data[i] != 0) {
        if (data[i] == '\r' || data[i] == '\n') {
            spans.push_back({line_start, i - line_start});
            if (i + 1 < count && data[i + 1] == '\n') ++i;
            line_start = ++i;
        } else {
            ++i;
        }
    }
    if (i > line_start) spans.push_back({line_start, i - line_start});
    return spans;
}

// UTF-8 to UTF-16, at most one unit a sequence: sequences of four to six bytes (characters beyond
// the 16-bit range) are dropped, stray continuation bytes skipped, and a sequence cut off by the
// end of the data ends the text. Continuation bytes are taken as they come, without validation.
std::vector<char16_t> DecodeUTF8(const uint8_t* data, size_t size) {
    std::vector<char16_t> units;
    units.reserve(size);
    size_t i = 0;
    while (i < size) {
        uint8_t b = data[i];
        size_t length = b < 0x80 ? 1 : b < 0xC0 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4 : b < 0xFC ? 5 : 6;
        if (length == 0) {
            ++i;
            continue;
        }
        if (length > size - i) break;
        if (length == 1) {
            units.push_back(char16_t(b));
        } else if (length == 2) {
            units.push_back(char16_t((b & 0x1F) << 6 | (data[i + 1] & 0x3F)));
        } else if (length == 3) {
            units.push_back(char16_t((b & 0x0F) << 12 | (data[i + 1] & 0x3F) << 6 | (data[i + 2] & 0x3F)));
        }
        i += length;
    }
    return units;
}

std::vector<char16_t> DecodeUTF16(const uint8_t* data, size_t size, bool big_endian) {
    std::vector<char16_t> units(size / 2);  // an odd last byte is dropped
    for (size_t i = 0; i < units.size(); ++i) {
        uint8_t lo = data[2 * i], hi = data[2 * i + 1];
        if (big_endian) std::swap(lo, hi);
        units[i] = char16_t(lo | hi << 8);
    }
    return units;
}

// Reads the whole stream from its start; false when it cannot be read or is too large.
bool ReadWholeStream(Stream* stream, std::vector<uint8_t>& bytes) {
    int64_t size = stream->GetSize();
    if (size < 0) return false;
    if (size > kMaxTextBytes) {
        LogError(u"文本文件过大:%d兆字节", int(size >> 20));
        return false;
    }
    bytes.resize(size_t(size));
    stream->SetPosition(0);
    return stream->ReadAll(bytes.data(), size);
}

}  // namespace

StringList::StringList() { Count.Bind<&StringList::GetCount>(this); }

StringList::~StringList() { Clear(); }

int StringList::GetCount() const { return lines.GetCount(); }

const String* StringList::GetItem(int index) const {
    if (index < 0 || index >= lines.GetCount()) return nullptr;
    return *lines.GetItem(index);
}

int StringList::Append(String* line) {
    const int index = lines.Add(line);
    if (indexed_) IndexLine(index);
    return index;
}

// Compare stops at the first zero unit: the key is the text up to it.
void StringList::IndexLine(int index) const {
    const String& line = **lines.GetItem(index);
    if (line.IsEmpty()) {
        last_empty_line_ = index;
        return;
    }
    index_[std::u16string_view(line.GetText())] = index;
}

int StringList::Add(const String& line) { return Append(new String(line)); }

int StringList::Add(const char16_t* text) { return Append(new String(text)); }

int StringList::Add(const char16_t* text, int length) { return Append(new String(text, length)); }

int StringList::Add(const char* text, int code_page) { return Append(new String(code_page, text, -1)); }

int StringList::Add(const char* text, int byte_length, int code_page) {
    return Append(new String(code_page, text, byte_length));
}

void StringList::Clear() {
    index_.clear();
    last_empty_line_ = -1;
    indexed_ = false;
    lines.DeleteAll();
}

int StringList::Find(const String& line) const {
    if (!indexed_) {
        index_.reserve(size_t(lines.GetCount()));
        for (int i = 0; i < lines.GetCount(); ++i) IndexLine(i);
        indexed_ = true;
    }
    if (line.IsEmpty()) return last_empty_line_;
    auto found = index_.find(std::u16string_view(line.GetText()));
    return found == index_.end() ? -1 : found->second;
}

void StringList::LoadText(Stream* stream, int code_page) {
    Clear();
    std::vector<uint8_t> bytes;
    if (!stream || !ReadWholeStream(stream, bytes)) return;
    const uint8_t* b = bytes.data();
    size_t size = bytes.size();
    std::vector<char16_t> units;
    if (size >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        units = DecodeUTF16(b + 2, size - 2, false);
    } else if (size >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        units = DecodeUTF16(b + 2, size - 2, true);
    } else if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        units = DecodeUTF8(b + 3, size - 3);
    } else {
        // 8-bit text: split on the bytes (no code page we read uses CR, LF or 0 inside a
        // character) and convert each line on its own.
        for (const LineSpan& s : SplitLines(b, size))
            Add(reinterpret_cast<const char*>(b + s.start), int(s.length), code_page);
        return;
    }
    for (const LineSpan& s : SplitLines(units.data(), units.size())) Add(units.data() + s.start, int(s.length));
}

bool StringList::LoadTextFile(const char16_t* path, int code_page) {
    FileStream file;
    if (!path || !file.Open(path, 2)) return false;
    LoadText(&file, code_page);
    return true;
}

bool StringList::LoadTextFromKAR(KAR* archive, const char16_t* path, int code_page) {
    if (!archive || !path) return false;
    std::unique_ptr<Stream> stream = archive->OpenFile(path, false);
    if (!stream) return false;
    LoadText(stream.get(), code_page);
    return true;
}

bool StringList::SaveToStream(Stream* stream) {
    if (!stream) return false;
    uint8_t count[4];
    uint32_t n = uint32_t(lines.GetCount());
    for (int i = 0; i < 4; ++i) count[i] = uint8_t(n >> (8 * i));
    if (stream->Write(count, 4) != 4) return false;
    for (int i = 0; i < lines.GetCount(); ++i)
        if (!stream->WriteString(**lines.GetItem(i))) return false;
    return true;
}

bool StringList::LoadFromStream(Stream* stream) {
    if (!stream) return false;
    uint8_t b[4];
    if (stream->Read(b, 4) != 4) return false;
    uint32_t count = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    for (uint32_t i = 0; i < count; ++i) {
        String line;
        if (stream->ReadString(line) < 0) return false;
        Add(line);
    }
    return true;
}

}  // namespace qel

#include "tools/tdfdump/TDFPrinter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/core/TDFNode.h"
#include "engine/platform/CodePage.h"

namespace tdfdump {

namespace {

constexpr int kUTF8CodePage = 65001;

uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void AppendEscaped(std::string& out, const char16_t* units, size_t count) {
    std::u16string text;
    for (size_t i = 0; i < count; ++i) {
        char16_t c = units[i];
        const char16_t* escape = c == u'"' ? u"\\\"" : c == u'\\' ? u"\\\\" : c == u'\n' ? u"\\n"
                               : c == u'\r' ? u"\\r" : c == u'\t' ? u"\\t" : nullptr;
        if (escape) {
            text += escape;
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", unsigned(c));
            for (const char* h = hex; *h; ++h) text += char16_t(*h);
        } else {
            text += c;
        }
    }
    qel::platform::EncodeCodePage(kUTF8CodePage, text.data(), text.size(), out);
}

// Whole UTF-16 text: no control character but tab, line feed and carriage return (none of
// U+0000..U+001F else, nor U+007F..U+009F), every surrogate in a pair of a high one and a low one,
// and neither of the non-characters U+FFFE and U+FFFF. Binary data seldom passes all three.
bool IsWholeText(const std::u16string& units) {
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || (c >= 0x7F && c <= 0x9F) || c >= 0xFFFE)
            return false;
        if (c >= 0xDC00 && c <= 0xDFFF) return false;  // a low surrogate without its high one
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
            ++i;
        }
    }
    return true;
}

// A stored string at offset (a 32-bit unit count, then the UTF-16LE units), which moves past it;
// false when it runs past the end.
bool ReadStoredString(const uint8_t* bytes, size_t size, size_t& offset, std::u16string& out) {
    if (size - offset < 4) return false;
    const uint32_t count = GetU32(bytes + offset);
    if (uint64_t(count) * 2 > size - offset - 4) return false;
    offset += 4;
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i, offset += 2) out[i] = char16_t(bytes[offset] | bytes[offset + 1] << 8);
    return true;
}

// A value that is one stored string of whole text, at least one unit long.
bool ReadText(const uint8_t* bytes, size_t size, std::u16string& text) {
    size_t offset = 0;
    return ReadStoredString(bytes, size, offset, text) && offset == size && !text.empty() && IsWholeText(text);
}

// A value in the form of a string list (a 32-bit count, then that many stored strings, filling
// the value), each of whole text and not all of them empty: the seen lists, for one.
bool ReadTextList(const uint8_t* bytes, size_t size, std::vector<std::u16string>& texts) {
    if (size < 8) return false;
    const uint32_t count = GetU32(bytes);
    if (count == 0 || count > (size - 4) / 4) return false;
    texts.resize(count);
    size_t offset = 4;
    bool any_unit = false;
    for (std::u16string& text : texts) {
        if (!ReadStoredString(bytes, size, offset, text) || !IsWholeText(text)) return false;
        any_unit = any_unit || !text.empty();
    }
    return offset == size && any_unit;
}

void AppendQuoted(std::string& out, const std::u16string& text) {
    out += '"';
    AppendEscaped(out, text.data(), text.size());
    out += '"';
}

constexpr size_t kShortBytes = 16;
constexpr size_t kShortTexts = 4;

void AppendValue(std::string& out, const uint8_t* bytes, int size, bool whole) {
    std::u16string text;
    if (ReadText(bytes, size_t(size), text)) {
        out += ' ';
        AppendQuoted(out, text);
        return;
    }
    std::vector<std::u16string> texts;
    if (ReadTextList(bytes, size_t(size), texts)) {
        const size_t shown = whole ? texts.size() : std::min(texts.size(), kShortTexts);
        out += " [";
        for (size_t i = 0; i < shown; ++i) {
            if (i > 0) out += ", ";
            AppendQuoted(out, texts[i]);
        }
        if (shown < texts.size()) out += ", ...";
        out += ']';
        return;
    }
    if (size == 1 || size == 2 || size == 4 || size == 8) {
        uint64_t bits = 0;
        for (int i = 0; i < size; ++i) bits |= uint64_t(bytes[i]) << (8 * i);
        int shift = 64 - 8 * size;
        int64_t value = int64_t(bits << shift) >> shift;  // sign-extend from the value's width
        out += ' ';
        out += std::to_string(value);
        return;
    }
    int shown = whole || size_t(size) <= kShortBytes ? size : int(kShortBytes);
    for (int i = 0; i < shown; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", unsigned(bytes[i]));
        out += hex;
    }
    if (size > shown) out += " ...";
}

void PrintNode(std::string& out, const qel::TDFNode& node, int level, bool whole) {
    out.append(size_t(level) * 2, ' ');
    const qel::String& name = node.GetName();
    AppendEscaped(out, name.GetText(), size_t(name.GetLength()));
    out += " [";
    out += std::to_string(node.GetValueSize());
    out += ']';
    if (node.GetValueSize() > 0) AppendValue(out, node.GetValueBytes(), node.GetValueSize(), whole);
    out += '\n';
    for (int i = 0; i < node.GetChildCount(); ++i) PrintNode(out, *node.GetChild(i), level + 1, whole);
}

}  // namespace

std::string PrintTree(const qel::TDFNode& root, bool whole_values) {
    std::string out;
    PrintNode(out, root, 0, whole_values);
    return out;
}

}  // namespace tdfdump

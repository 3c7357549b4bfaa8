#include "tools/tdfdump/TDFPrinter.h"

#include <cstdint>
#include <cstdio>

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

void AppendValue(std::string& out, const uint8_t* bytes, int size, bool whole) {
    if (size >= 4) {
        uint32_t count = GetU32(bytes);
        if (count >= 1 && uint64_t(count) * 2 + 4 == uint64_t(size)) {
            std::u16string units(count, u'\0');
            for (uint32_t i = 0; i < count; ++i) units[i] = char16_t(bytes[4 + 2 * i] | bytes[5 + 2 * i] << 8);
            out += " \"";
            AppendEscaped(out, units.data(), units.size());
            out += '"';
            return;
        }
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
    int shown = whole || size < 16 ? size : 16;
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

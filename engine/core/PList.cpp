/*
 * Turns text lines into PList key/value entries and writes the entries back as text. Lines come
 * through StringList from a file or an archive entry and are taken from last to first, each split
 * at a separator. Saving also walks the entries from last to first, writing key, tab, value and
 * newline in UTF-16 little-endian after a byte order mark.
 */
#include "engine/core/PList.h"

#include <vector>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/StringList.h"
#include "engine/platform/ReplaceFile.h"

namespace qel {

namespace {

int FindUnit(const char16_t* text, int length, char16_t unit) {
    for (int i = 0; i < length; ++i)
        if (text[i] == unit) return i;
    return -1;
}

bool IsSeparatorRun(char16_t unit) { return unit == u'\t' || unit == u' ' || unit == u'='; }

void PutUnits(std::vector<uint8_t>& out, const char16_t* text, int length) {
    for (int i = 0; i < length; ++i) {
        // Low byte first, matching the FF FE mark written ahead of the entries.
        out.push_back(uint8_t(text[i]));
        out.push_back(uint8_t(text[i] >> 8));
    }
}

}  // namespace

bool PList::AddLine(const String& line) {
    const char16_t* text = line.GetText();
    int length = line.GetLength();
    // A line needs at least a key unit plus a separator; "a=" passes with an empty value.
    if (length < 2) return false;
    // A tab wins over any space or equals sign: in "k v\tx" the key is "k v" and the value is "x".
    int separator = FindUnit(text, length, u'\t');
    if (separator < 0) separator = FindUnit(text, length, u' ');
    if (separator < 0) separator = FindUnit(text, length, u'=');
    if (separator < 0) return false;
    int value_start = separator + 1;
    while (value_start < length && IsSeparatorRun(text[value_start])) ++value_start;
    Add(String(text, separator), String(text + value_start, length - value_start));
    return true;
}

void PList::AddLines(const StringList& lines) {
    for (int i = lines.GetCount() - 1; i >= 0; --i) AddLine(*lines.GetItem(i));
}

bool PList::LoadFromFile(const char16_t* path) {
    StringList lines;
    if (!lines.LoadTextFile(path, 0)) return false;
    AddLines(lines);
    return true;
}

bool PList::LoadFromKAR(KAR* archive, const char16_t* name) {
    StringList lines;
    if (!lines.LoadTextFromKAR(archive, name, 0)) return false;
    AddLines(lines);
    return true;
}

bool PList::SaveToFile(const char16_t* path) {
    std::vector<uint8_t> bytes = {0xFF, 0xFE};
    for (int i = GetCount() - 1; i >= 0; --i) {
        String key, value;
        Get(i, key, value);
        PutUnits(bytes, key.GetText(), key.GetLength());
        PutUnits(bytes, u"\t", 1);
        PutUnits(bytes, value.GetText(), value.GetLength());
        PutUnits(bytes, u"\n", 1);
    }
    if (!path || !platform::WriteFileReplacing(path, bytes.data(), bytes.size())) {
        LogError(u"保存文本列表<%s>失败", path);
        return false;
    }
    return true;
}

bool PList::Get(int32_t index, String& key, String& value) const {
    if (index < 0 || index >= GetCount()) return false;
    const auto* entry = GetItem(index);
    key = entry->key;
    value = entry->value;
    return true;
}

}  // namespace qel

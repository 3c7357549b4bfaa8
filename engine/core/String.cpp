/*
 * Implements a reference-counted UTF-16 string. Each String points at a shared PrivateString
 * holding a terminated buffer, its length and a reference count, or at nothing when empty. Copies
 * share one PrivateString and add a reference. Changes build a new buffer and attach it through
 * InitPrivate, so other holders keep their text; MakeLower and MakeUpper are the only in-place
 * edits, made after Unshare gives this string its own buffer. Code-page conversion goes through
 * the platform decoder and encoder. Free helpers for terminated UTF-16 texts follow: length, copy,
 * search, compare, case, parsing and decimal formatting.
 */
#include "engine/core/String.h"

#include <cstring>
#include <string>

#include "engine/core/LogFrontEnds.h"
#include "engine/platform/CodePage.h"

namespace qel {

// ---- PrivateString -----------------------------------------------------------------------------

PrivateString::PrivateString(const char16_t* text, int length, bool take) {
    // An empty input makes no buffer, but with take the handed array is still freed, so ownership
    // passes in every case.
    if (text == nullptr || length == 0) {
        if (take) delete[] text;
        return;
    }
    // With take, the caller's array is adopted as the buffer without copying; the callers in this
    // file terminate every array they pass.
    if (take) {
        buffer = const_cast<char16_t*>(text);
        // A negative length means the text is measured up to its terminator.
        this->length = length < 0 ? GetStrLen(text) : length;
        return;
    }
    this->length = length < 0 ? GetStrLen(text) : length;
    // Copies exactly length units and terminates them, so a length of 3 over abcdef stores abc.
    buffer = new char16_t[this->length + 1];
    std::memcpy(buffer, text, sizeof(char16_t) * this->length);
    buffer[this->length] = 0;
}

PrivateString::~PrivateString() { delete[] buffer; }

bool PrivateString::Release() {
    // The last holder deletes the object; true tells the caller the text is gone.
    if (--reference_count > 0) return false;
    delete this;
    return true;
}

// ---- String: construction and assignment -------------------------------------------------------

String::String(char16_t c) {
    // A zero character makes an empty string; any other character is stored as a one-unit text.
    if (c != 0) InitPrivate(&c, 1, false);
}

String::String(const char16_t* text) { Set(text, -1); }

String::String(const char16_t* text, int length) { Set(text, length); }

String::String(int code_page, const char* text, int byte_length) { SetMultiByte(code_page, text, byte_length); }

String::String(int value) : String(static_cast<std::int64_t>(value)) {}

String::String(std::int64_t value) {
    // 24 units hold the 19 digits of any int64, a sign and the terminator, with room to spare.
    char16_t digits[24];
    Set(FormatInt64(digits, 24, value));
}

String::String(const String& other) {
    // Shares the other's PrivateString and adds a reference; no text is copied.
    Shared() = other.Shared();
    if (Shared() != nullptr) Shared()->AddRef();
}

String::String(String&& other) noexcept {
    // The other string is left empty, so the reference it held is taken over rather than added.
    Shared() = other.Shared();
    other.Shared() = nullptr;
}

String& String::operator=(const String& other) {
    Set(other);
    return *this;
}

String& String::operator=(String&& other) noexcept {
    if (this != &other) {
        Clear();
        Shared() = other.Shared();
        other.Shared() = nullptr;
    }
    return *this;
}

String& String::operator=(const char16_t* text) {
    Set(text, -1);
    return *this;
}

void String::Set(const String& other) {
    // The same PrivateString, including self-assignment or both empty, needs nothing, and its
    // count stays as it is.
    if (Shared() == other.Shared()) return;
    Clear();
    Shared() = other.Shared();
    if (Shared() != nullptr) Shared()->AddRef();
}

void String::Set(const char16_t* text, int length) {
    // Skips a needless rebuild when a string is set to its own text, with the same or an implied
    // length.
    if (text != nullptr && text == GetText() && (length < 0 || length == GetLength())) return;
    InitPrivate(text, length, false);
}

void String::AttachPrivate(char16_t* array, int length) { InitPrivate(array, length, true); }

void String::InitPrivate(const char16_t* text, int length, bool take) {
    // GetStrLen of null is 0, so a null text with a negative length counts as empty.
    if (length < 0) length = GetStrLen(text);
    PrivateString* old = Shared();
    Shared() = nullptr;
    if (text != nullptr && length > 0) {
        Shared() = new PrivateString(text, length, take);
    } else if (take) {
        delete[] text;
    }
    // Released only now: the new text may have been a part of the old buffer.
    if (old != nullptr) old->Release();
}

bool String::Clear() {
    PrivateString* old = Shared();
    // An already empty string returns false, the same as when other holders remain.
    if (old == nullptr) return false;
    Shared() = nullptr;
    return old->Release();
}

char16_t String::GetChar(int index) const {
    // Out of range gives 0 rather than failing: GetChar(5) on a 3-unit text returns 0.
    if (index < 0 || index >= GetLength()) return 0;
    return GetText()[index];
}

// DuplicateStr returns null for an empty text; the caller owns the new[] array.
char16_t* String::Duplicate() const { return DuplicateStr(GetText(), GetLength()); }

void String::Unshare() {
    // An empty string, or the only holder, already owns its buffer.
    if (Shared() == nullptr || Shared()->reference_count <= 1) return;
    // Attaching a copy drops this string's reference to the shared buffer and leaves other holders
    // untouched.
    if (GetLength() > 0) AttachPrivate(Duplicate(), GetLength());
    else Clear();
}

// ---- code pages ----------------------------------------------------------------------------------

namespace {

bool CheckUsableCodePage(int code_page) {
    if (code_page == 0) return true;  // the system's page, which is always there
    switch (platform::CheckCodePage(code_page)) {
        case platform::CodePageStatus::Usable: return true;
        case platform::CodePageStatus::Invalid: LogError(u"无效的代码页<%d>", code_page); return false;
        case platform::CodePageStatus::Unsupported: LogError(u"无法支持的代码页<%d>", code_page); return false;
    }
    // Reached only for a status value the switch does not name.
    return false;
}

}  // namespace

void String::SetMultiByte(int code_page, const char* text, int byte_length) {
    // A null text, a zero byte_length or an empty terminated text leaves the string unchanged, not
    // cleared; so does a refused page or a failed decode.
    if (text == nullptr || byte_length == 0 || (byte_length < 0 && *text == 0)) return;
    if (!CheckUsableCodePage(code_page)) return;
    // A negative byte_length measures up to the terminator, which is then left out of the
    // decoding.
    std::size_t count = byte_length < 0 ? std::strlen(text) : static_cast<std::size_t>(byte_length);
    std::u16string units;
    if (!platform::DecodeCodePage(code_page, text, count, units) || units.empty()) return;
    Set(units.data(), static_cast<int>(units.size()));
}

int String::ToMultiByte(char** out, int code_page) const {
    *out = nullptr;
    // An empty string or a refused page returns 0 with *out null.
    if (IsEmpty() || !CheckUsableCodePage(code_page)) return 0;
    std::string bytes;
    if (!platform::EncodeCodePage(code_page, GetText(), GetLength(), bytes)) return 0;
    // The caller owns the new[] array. The result counts the terminator, so three encoded bytes
    // return 4.
    char* array = new char[bytes.size() + 1];
    std::memcpy(array, bytes.data(), bytes.size());
    array[bytes.size()] = 0;
    *out = array;
    return static_cast<int>(bytes.size()) + 1;
}

bool ConvertToWideChar(int code_page, char16_t* buffer, int size, const char* text, int byte_count) {
    if (buffer == nullptr || size <= 0 || text == nullptr || byte_count == 0) return false;
    // Unlike SetMultiByte, a negative byte_count includes the terminator, so the terminator is
    // decoded too.
    std::size_t count = byte_count < 0 ? std::strlen(text) + 1 : static_cast<std::size_t>(byte_count);
    std::u16string units;
    if (!platform::DecodeCodePage(code_page, text, count, units) || units.empty()) return false;
    // The output is cut to size units, and a terminator is added only when there is room. Five
    // decoded units in a buffer of size 5 fill it with no 0.
    int n = units.size() < static_cast<std::size_t>(size) ? static_cast<int>(units.size()) : size;
    std::memcpy(buffer, units.data(), sizeof(char16_t) * n);
    if (n < size) buffer[n] = 0;
    return true;
}

// ---- String: changes -----------------------------------------------------------------------------

void String::Append(const char16_t* text, int length) {
    // The length is measured before the null check; GetStrLen gives 0 for null, which then
    // returns.
    if (length < 0) length = GetStrLen(text);
    if (text == nullptr || length == 0) return;
    int old_length = GetLength();
    // Appending to an empty string just copies the text through Set.
    if (old_length == 0) {
        Set(text, length);
        return;
    }
    // A new buffer is built even for the only holder. text may point into the old buffer, which
    // AttachPrivate releases only after the copy, so Append of a string to itself works.
    char16_t* joined = new char16_t[old_length + length + 1];
    std::memcpy(joined, GetText(), sizeof(char16_t) * old_length);
    std::memcpy(joined + old_length, text, sizeof(char16_t) * length);
    joined[old_length + length] = 0;
    AttachPrivate(joined, old_length + length);
}

String& String::operator+=(const String& other) {
    Append(other);
    return *this;
}

String& String::operator+=(const char16_t* text) {
    Append(text, -1);
    return *this;
}

void String::Insert(int position, const char16_t* text) {
    // A null or empty text adds nothing.
    int added = GetStrLen(text);
    if (added == 0) return;
    int old_length = GetLength();
    // Positions are clamped: below 0 inserts at the front, and at or past the end appends.
    if (position < 0) position = 0;
    if (position >= old_length) {
        Append(text, added);
        return;
    }
    char16_t* joined = new char16_t[old_length + added + 1];
    std::memcpy(joined, GetText(), sizeof(char16_t) * position);
    std::memcpy(joined + position, text, sizeof(char16_t) * added);
    // Copies the tail after the inserted text: inserting XY at 1 in abc gives aXYbc.
    std::memcpy(joined + position + added, GetText() + position, sizeof(char16_t) * (old_length - position));
    joined[old_length + added] = 0;
    AttachPrivate(joined, old_length + added);
}

void String::Insert(int position, const String& other) {
    String keep(other);  // other may be this string
    Insert(position, keep.GetText());
}

void String::Delete(int position, int count) {
    int length = GetLength();
    if (position < 0) position = 0;
    if (length == 0 || position >= length || count <= 0) return;
    // rest is the number of units kept. When count reaches the end, only the first position units
    // remain; otherwise it is length - count. Example: length 6, position 2, count 3 keeps 3
    // units, two before the span and one after.
    int rest = count >= length - position ? position : length - count;
    if (rest == 0) {
        Clear();
        return;
    }
    char16_t* kept = new char16_t[rest + 1];
    std::memcpy(kept, GetText(), sizeof(char16_t) * position);
    // rest exceeds position only when a tail survives after the deleted span.
    if (rest > position) {
        std::memcpy(kept + position, GetText() + position + count, sizeof(char16_t) * (rest - position));
    }
    kept[rest] = 0;
    AttachPrivate(kept, rest);
}

void String::MakeLower() {
    if (IsEmpty()) return;
    Unshare();
    // After Unshare the buffer belongs to this string alone, so other holders keep their case.
    qel::MakeLower(Shared()->buffer);
}

void String::MakeUpper() {
    if (IsEmpty()) return;
    Unshare();
    qel::MakeUpper(Shared()->buffer);
}

bool String::RemoveAll(const String& other) {
    if (other.IsEmpty()) return false;
    String what(other);  // other may be this string
    bool removed = false;
    // Searches again from the start after each removal, so matches formed by a removal go too.
    // Removing ab from aabb leaves an empty string.
    for (int at = FindString(what); at >= 0; at = FindString(what)) {
        Delete(at, what.GetLength());
        removed = true;
    }
    return removed;
}

// ---- String: queries -----------------------------------------------------------------------------

int String::Compare(const char16_t* text) const {
    if (IsEmpty()) return text == nullptr ? 0 : -1;
    if (text == nullptr || *text == 0) return 1;
    // Comparing length + 1 units includes this string's terminator, so a longer text differs at
    // that unit.
    return CompareStrN(GetText(), text, GetLength() + 1);
}

int String::Compare(const String& other) const {
    int a = GetLength();
    int b = other.GetLength();
    // An empty string sorts before any nonempty one; two empty strings are equal.
    if (a == 0 || b == 0) return a == b ? 0 : a == 0 ? -1 : 1;
    // min + 1 units reach the shorter text's terminator, where the comparison ends.
    return CompareStrN(GetText(), other.GetText(), (a < b ? a : b) + 1);
}

int String::FindString(const String& other) const {
    int length = GetLength();
    int wanted = other.GetLength();
    if (length == 0 || wanted == 0 || wanted > length) return -1;
    const char16_t* text = GetText();
    const char16_t* needle = other.GetText();
    // Tries each start in turn with memcmp and returns the first match.
    for (int i = 0; i + wanted <= length; ++i) {
        if (std::memcmp(text + i, needle, sizeof(char16_t) * wanted) == 0) return i;
    }
    return -1;
}

int String::FindChar(int start, char16_t c) const {
    int length = GetLength();
    if (start < 0) start = 0;
    if (start >= length) return -1;
    const char16_t* text = GetText();
    for (int i = start; i < length; ++i) {
        // The result is an offset from start, not an index: with c at index 5, FindChar(2, c)
        // returns 3.
        if (text[i] == c) return i - start;
    }
    return -1;
}

String operator+(const char16_t* text, const String& string) {
    String joined(text);
    joined.Append(string);
    return joined;
}

String operator+(const String& string, const char16_t* text) {
    String joined(string);
    joined.Append(text, -1);
    return joined;
}

String operator+(const String& first, const String& second) {
    String joined(first);
    joined.Append(second);
    return joined;
}

bool operator==(const String& a, const char16_t* b) {
    int length = GetStrLen(b);
    // A null b has length 0, so it equals an empty String.
    return length == a.GetLength() && (length == 0 || std::memcmp(a.GetText(), b, sizeof(char16_t) * length) == 0);
}

// ---- free functions ------------------------------------------------------------------------------

int GetStrLen(const char16_t* text) {
    if (text == nullptr) return 0;
    int n = 0;
    while (text[n] != 0) ++n;
    return n;
}

void CopyStr(char16_t* destination, const char16_t* source) {
    if (destination == nullptr) return;
    int n = 0;
    if (source != nullptr) {
        for (; source[n] != 0; ++n) destination[n] = source[n];
    }
    // A null source still writes the terminator, leaving an empty text.
    destination[n] = 0;
}

void CopyStrN(char16_t* destination, const char16_t* source, int count) {
    if (destination == nullptr) return;
    int n = 0;
    if (source != nullptr) {
        for (; n < count && source[n] != 0; ++n) destination[n] = source[n];
    }
    // Up to count units plus a terminator are written, so destination needs count + 1 units.
    destination[n] = 0;
}

void AppendStr(char16_t* destination, const char16_t* source) {
    if (destination == nullptr || source == nullptr || *source == 0) return;
    // Copies from the destination's terminator on; destination must have room for both texts.
    CopyStr(destination + GetStrLen(destination), source);
}

const char16_t* FindChar(const char16_t* text, char16_t c) {
    if (text == nullptr) return nullptr;
    for (; *text != 0; ++text) {
        if (*text == c) return text;
    }
    return nullptr;
}

const char16_t* FindCharN(const char16_t* text, char16_t c, int count) {
    if (text == nullptr) return nullptr;
    for (int i = 0; i < count && text[i] != 0; ++i) {
        if (text[i] == c) return text + i;
    }
    return nullptr;
}

const char16_t* FindLastChar(const char16_t* text, char16_t c) {
    const char16_t* found = nullptr;
    if (text == nullptr) return nullptr;
    for (; *text != 0; ++text) {
        // Keeps scanning to the terminator and remembers the last match.
        if (*text == c) found = text;
    }
    return found;
}

int CompareStr(const char16_t* first, const char16_t* second) {
    // A null text sorts before a non-null one; two nulls are equal.
    if (first == nullptr || second == nullptr) return first == second ? 0 : first == nullptr ? -1 : 1;
    for (;; ++first, ++second) {
        int difference = static_cast<int>(*first) - static_cast<int>(*second);
        // Stopping at first's terminator also covers second's, because a difference of 0 there
        // means second holds 0 as well.
        if (difference != 0 || *first == 0) return difference;
    }
}

int CompareStrN(const char16_t* first, const char16_t* second, int count) {
    if (first == nullptr || second == nullptr) return first == second ? 0 : first == nullptr ? -1 : 1;
    for (int i = 0; i < count; ++i) {
        int difference = static_cast<int>(first[i]) - static_cast<int>(second[i]);
        // Both texts ended: nothing lies behind their terminators that could be compared.
        if (difference != 0 || first[i] == 0) return difference;
    }
    return 0;
}

char16_t* DuplicateStr(const char16_t* text, int length) {
    if (text == nullptr) return nullptr;
    if (length < 0) length = GetStrLen(text);
    // An empty text gives null, not an empty array.
    if (length == 0) return nullptr;
    char16_t* copy = new char16_t[length + 1];
    std::memcpy(copy, text, sizeof(char16_t) * length);
    copy[length] = 0;
    return copy;
}

char16_t* MakeUpper(char16_t* text) {
    if (text == nullptr) return nullptr;
    for (char16_t* p = text; *p != 0; ++p) {
        // Only the ASCII letters a to z change case; all other units stay as they are.
        if (*p >= u'a' && *p <= u'z') *p = static_cast<char16_t>(*p - u'a' + u'A');
    }
    return text;
}

char16_t* MakeLower(char16_t* text) {
    if (text == nullptr) return nullptr;
    for (char16_t* p = text; *p != 0; ++p) {
        if (*p >= u'A' && *p <= u'Z') *p = static_cast<char16_t>(*p - u'A' + u'a');
    }
    return text;
}

void CopyLower(const char16_t* source, char16_t* destination) {
    CopyStr(destination, source);
    MakeLower(destination);
}

int ParseInt(const char16_t* text) {
    if (text == nullptr) return 0;
    bool negative = *text == u'-';
    if (negative) ++text;
    unsigned value = ParseUInt(text);
    // Negates in unsigned arithmetic: -5 parses 5, and 0u - 5 converted to int gives -5.
    return static_cast<int>(negative ? 0u - value : value);
}

unsigned ParseUInt(const char16_t* text) {
    unsigned value = 0;
    if (text == nullptr) return 0;
    // Stops at the first non-digit, so text that starts with a sign or a space gives 0.
    for (; *text >= u'0' && *text <= u'9'; ++text) value = value * 10u + static_cast<unsigned>(*text - u'0');
    return value;
}

namespace {

template <class Real>
Real ParseReal(const char16_t* text) {
    if (text == nullptr) return 0;
    bool negative = *text == u'-';
    if (negative) ++text;
    Real value = 0;
    // Each digit after the point is divided by a growing power of ten: 1.25 becomes 1 + 2/10 +
    // 5/100. Anything after the digits is ignored.
    for (; *text >= u'0' && *text <= u'9'; ++text) value = value * 10 + static_cast<Real>(*text - u'0');
    if (*text == u'.') {
        Real scale = 1;
        for (++text; *text >= u'0' && *text <= u'9'; ++text) {
            scale *= 10;
            value += static_cast<Real>(*text - u'0') / scale;
        }
    }
    return negative ? -value : value;
}

}  // namespace

float ParseFloat(const char16_t* text) { return ParseReal<float>(text); }

double ParseDouble(const char16_t* text) { return ParseReal<double>(text); }

// Any text that starts with T or t is true; everything else, including null, is false.
bool ParseBool(const char16_t* text) { return text != nullptr && (*text == u'T' || *text == u't'); }

namespace {

char16_t* PutDecimal(char16_t* buffer, int size, bool negative, std::uint64_t magnitude) {
    if (buffer == nullptr || size <= 0) return nullptr;
    int n = 0;
    // The sign is written only when room remains for the terminator.
    if (negative && n < size - 1) buffer[n++] = u'-';
    char16_t scratch[64];
    int count = 0;
    // Digits come out least significant first into scratch and are copied back reversed. The
    // do-while makes 0 still yield one digit.
    do {
        scratch[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0 && n < size - 1) buffer[n++] = scratch[--count];
    buffer[n] = 0;
    return buffer;
}

}  // namespace

char16_t* FormatInt64(char16_t* buffer, int size, std::int64_t value) {
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    // 0 - magnitude in unsigned arithmetic gives the magnitude even for the most negative int64,
    // which has no positive counterpart.
    return PutDecimal(buffer, size, value < 0, value < 0 ? 0 - magnitude : magnitude);
}

char16_t* FormatUInt64(char16_t* buffer, int size, std::uint64_t value) { return PutDecimal(buffer, size, false, value); }

void SwapBytes(char16_t* text, int count) {
    if (text == nullptr) return;
    // Swaps the two bytes of each of count units; a null text is ignored.
    for (int i = 0; i < count; ++i) text[i] = static_cast<char16_t>((text[i] >> 8) | (text[i] << 8));
}

}  // namespace qel

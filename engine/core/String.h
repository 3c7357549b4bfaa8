#pragma once
// qel::String, the text type of the whole system, and the free functions on terminated UTF-16
// texts.
//
// All lengths and positions count UTF-16 units; surrogate pairs get no special treatment.
// Copies share one reference-counted buffer, and a string copies its buffer before any change, so
// a shared buffer never changes. The count is a plain integer: a string and the copies that share
// its buffer belong to one thread at a time; strings given to another thread are handed over.
// Comparison is ordinal everywhere: units compared as unsigned numbers, case-sensitive, no locale.
#include <cstdint>

#include "engine/core/Format.h"

namespace qel {

// The shared buffer of a String: one heap object per distinct text.
class PrivateString {
public:
    // Copies length units of text (-1: up to the terminator) into a new terminated array; with
    // take set, adopts text, which must hold length + 1 units, be terminated and be allocated
    // with new[]. A null text or a length of 0 gives length 0 and no array.
    PrivateString(const char16_t* text, int length, bool take);
    ~PrivateString();
    PrivateString(const PrivateString&) = delete;
    PrivateString& operator=(const PrivateString&) = delete;

    void AddRef() { ++reference_count; }
    // Drops one reference; deletes this object and returns true when it was the last.
    bool Release();

    int reference_count = 1;
    int length = 0;
    char16_t* buffer = nullptr;
};

// The read-only Length of a String: reading it gives the length in units, 0 while empty. It holds
// the string's buffer pointer, so that a String stays one pointer wide.
class StringLength {
public:
    using PropertyValue = int;

    operator int() const { return shared_ != nullptr ? shared_->length : 0; }
    int Get() const { return *this; }

    StringLength(const StringLength&) = delete;
    StringLength& operator=(const StringLength&) = delete;

private:
    friend class String;
    StringLength() = default;

    PrivateString* shared_ = nullptr;
};

class String {
public:
    String() = default;
    explicit String(char16_t c);
    String(const char16_t* text);  // NOLINT: texts convert to strings implicitly
    String(const char16_t* text, int length);
    String(int code_page, const char* text, int byte_length);
    explicit String(int value);
    explicit String(std::int64_t value);
    String(const String& other);
    String(String&& other) noexcept;
    ~String() { Clear(); }

    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const char16_t* text);

    StringLength Length;

    // The text, or null while the string is empty. Valid until the string next changes.
    const char16_t* GetText() const { return Length.shared_ != nullptr ? Length.shared_->buffer : nullptr; }
    int GetLength() const { return Length; }
    bool IsEmpty() const { return GetLength() == 0; }

    void Set(const String& other);
    // Copies length units (-1: up to the terminator); a null text leaves the string empty.
    void Set(const char16_t* text, int length = -1);
    // Adopts an array allocated with new[] holding length units and a terminator.
    void AttachPrivate(char16_t* array, int length);
    // Becomes empty; true when this was the last reference and the buffer was deleted.
    bool Clear();
    // The unit at index; 0 outside the string.
    char16_t GetChar(int index) const;
    // A new terminated copy that the caller frees with delete[]; null when empty.
    char16_t* Duplicate() const;
    // Gives this string a buffer of its own.
    void Unshare();

    // Replaces the text with byte_length bytes (-1: up to the terminating zero) converted from the
    // code page. A null or empty text, or an unusable page (logged), leaves the string unchanged.
    void SetMultiByte(int code_page, const char* text, int byte_length);
    // Converts to the code page into a new terminated array (*out, freed with delete[]); returns
    // the byte count including the terminator. Empty string or unusable page: *out null, 0.
    int ToMultiByte(char** out, int code_page) const;

    void Append(const char16_t* text, int length = -1);
    void Append(const String& other) { Append(other.GetText(), other.GetLength()); }
    String& operator+=(const String& other);
    String& operator+=(const char16_t* text);

    // Replaces the text with the formatted text, cut at 1023 units.
    template <class... Args>
    void Format(FormatString<Args...> format, const Args&... args) {
        char16_t buffer[kFormatUnits];
        int length = format::WriteArgs<char16_t>(buffer, kFormatUnits, format.Get(), args...);
        Set(buffer, length);
    }
    // Appends the formatted text, itself cut at 1023 units.
    template <class... Args>
    void AppendFormat(FormatString<Args...> format, const Args&... args) {
        char16_t buffer[kFormatUnits];
        int length = format::WriteArgs<char16_t>(buffer, kFormatUnits, format.Get(), args...);
        Append(buffer, length);
    }

    // Ordinal comparison: < 0, 0 or > 0. An empty string sorts before any text, also before the
    // empty text; a null text compares equal to an empty string only.
    int Compare(const char16_t* text) const;
    int Compare(const String& other) const;

    // Inserts before position; a position at or past the end appends, one below 0 counts as 0.
    void Insert(int position, const char16_t* text);
    void Insert(int position, const String& other);
    // Removes count units from position; a count reaching past the end cuts the string there.
    // Nothing for a count <= 0 or a position outside the string (one below 0 counts as 0).
    void Delete(int position, int count);

    // A-Z to a-z (and back) only; other letters stay.
    void MakeLower();
    void MakeUpper();

    // The index of the first occurrence of other; -1 when absent or either string is empty.
    int FindString(const String& other) const;
    // The index of the first c; -1 when absent.
    int FindChar(char16_t c) const { return FindChar(0, c); }
    // The distance from start of the first c at or after start; -1 when start >= Length or absent.
    int FindChar(int start, char16_t c) const;
    // Removes every occurrence, searching again from the start after each removal; true when
    // anything was removed.
    bool RemoveAll(const String& other);

    static constexpr int kFormatUnits = 1024;

private:
    PrivateString*& Shared() { return Length.shared_; }
    PrivateString* Shared() const { return Length.shared_; }
    // Replaces the buffer with a new one, releasing the old one afterwards, so that text may lie
    // inside the old buffer.
    void InitPrivate(const char16_t* text, int length, bool take);
};

String operator+(const char16_t* text, const String& string);
String operator+(const String& string, const char16_t* text);
String operator+(const String& first, const String& second);

inline bool operator==(const String& a, const String& b) { return a.Compare(b) == 0; }
// Equal units; an empty string equals both null and the empty text.
bool operator==(const String& a, const char16_t* b);

// ---- free functions on terminated UTF-16 texts (null is the null pointer) --------------------

// Units before the terminator; 0 for null.
int GetStrLen(const char16_t* text);
// Copies the source and its terminator. Null destination: nothing; null source: empty destination.
void CopyStr(char16_t* destination, const char16_t* source);
// Copies at most count units and terminates; the destination must hold count + 1 units.
void CopyStrN(char16_t* destination, const char16_t* source, int count);
void AppendStr(char16_t* destination, const char16_t* source);
const char16_t* FindChar(const char16_t* text, char16_t c);
const char16_t* FindCharN(const char16_t* text, char16_t c, int count);
const char16_t* FindLastChar(const char16_t* text, char16_t c);
// Ordinal: the difference of the first differing units; null first -1, null second 1, both null 0.
int CompareStr(const char16_t* first, const char16_t* second);
// The same over at most count units (0 for count <= 0); stops where both texts end.
int CompareStrN(const char16_t* first, const char16_t* second, int count);
// A new array (delete[]) with length units (-1: to the terminator) and a terminator; null for a
// null text or a length of 0.
char16_t* DuplicateStr(const char16_t* text, int length = -1);
char16_t* MakeUpper(char16_t* text);
char16_t* MakeLower(char16_t* text);
void CopyLower(const char16_t* source, char16_t* destination);

// Decimal parsing: stops at the first unit that does not fit, skips no white space, takes no plus
// sign; overflow wraps (in unsigned arithmetic). Null gives 0.
int ParseInt(const char16_t* text);
unsigned ParseUInt(const char16_t* text);
float ParseFloat(const char16_t* text);
double ParseDouble(const char16_t* text);
// True when the first unit is 'T' or 't'.
bool ParseBool(const char16_t* text);

// Decimal text of value in buffer (size units, terminator included), cut to size - 1 units and
// terminated; returns buffer, or null for a null buffer or size <= 0.
char16_t* FormatInt64(char16_t* buffer, int size, std::int64_t value);
char16_t* FormatUInt64(char16_t* buffer, int size, std::uint64_t value);

// Converts byte_count bytes from the code page into at most size units of buffer (terminated when
// room is left); true when anything was converted.
bool ConvertToWideChar(int code_page, char16_t* buffer, int size, const char* text, int byte_count);

// Swaps the two bytes of count units in place (UTF-16BE to UTF-16LE).
void SwapBytes(char16_t* text, int count);

}  // namespace qel

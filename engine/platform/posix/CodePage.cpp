/*
 * Converts between Windows code page numbers and UTF-16 through iconv, first mapping each page
 * number to an iconv encoding name. Decoding and encoding both run iconv into a 1024-byte chunk,
 * starting a fresh chunk each time one fills. Input the page cannot handle does not fail the call:
 * when decoding it becomes U+FFFD, when encoding it becomes '?', and after either the converter
 * state is reset.
 */
#include "engine/platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qel::platform {

namespace {

// Page 0 stands for the system page, which is taken as 936 here.
constexpr int kSystemCodePage = 936;

std::string IconvName(int code_page) {
    if (code_page == 0) code_page = kSystemCodePage;
    switch (code_page) {
        case 65001: return "UTF-8";
        case 20127: return "ASCII";
        case 54936: return "GB18030";
        default: break;
    }
    // For example, 28595 gives "ISO-8859-5", and any other unlisted page such as 1252 gives
    // "CP1252".
    if (code_page >= 28591 && code_page <= 28599) return "ISO-8859-" + std::to_string(code_page - 28590);
    return "CP" + std::to_string(code_page);
}

// An iconv descriptor that closes at the end of its scope.
class Converter {
public:
    Converter(const std::string& to, const std::string& from)
        : handle_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (IsOpen()) iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open signals failure by returning (iconv_t)-1.
    bool IsOpen() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return handle_; }

private:
    iconv_t handle_;
};

// Two-byte pages whose lead bytes take a trail byte, so that an unmappable pair is skipped whole.
bool IsDoubleBytePage(int code_page) {
    if (code_page == 0) code_page = kSystemCodePage;
    return code_page == 936 || code_page == 950 || code_page == 949 || code_page == 932;
}

std::size_t BadSequenceLength(int code_page, const unsigned char* bytes, std::size_t left) {
    // On page 936, for example, 0xB0 0xA1 is skipped as a pair, but 0xB0 0x7F skips only 0xB0 and
    // leaves 0x7F to be decoded.
    if (IsDoubleBytePage(code_page) && left >= 2 && bytes[0] >= 0x81 && bytes[0] <= 0xFE &&
        bytes[1] >= 0x40 && bytes[1] <= 0xFE && bytes[1] != 0x7F)
        return 2;
    return 1;
}

}  // namespace

CodePageStatus CheckCodePage(int code_page) {
    if (code_page < 0 || code_page > 65535) return CodePageStatus::Invalid;
    Converter probe("UTF-16LE", IconvName(code_page));
    // Usable only means iconv accepts the page's name. Numbers outside 0..65535 are Invalid before
    // iconv is asked.
    return probe.IsOpen() ? CodePageStatus::Usable : CodePageStatus::Unsupported;
}

bool DecodeCodePage(int code_page, const char* bytes, std::size_t count, std::u16string& out) {
    if (code_page < 0 || code_page > 65535) return false;
    Converter converter("UTF-16LE", IconvName(code_page));
    if (!converter.IsOpen()) return false;
    // iconv takes a non-const input pointer but only reads through it.
    char* in = const_cast<char*>(bytes);
    std::size_t in_left = count;
    char chunk[1024];
    while (in_left > 0) {
        char* next = chunk;
        std::size_t room = sizeof chunk;
        std::size_t result = iconv(converter.Get(), &in, &in_left, &next, &room);
        int error = result == static_cast<std::size_t>(-1) ? errno : 0;
        std::size_t produced = sizeof chunk - room;
        // Each pair of output bytes is joined low byte first, matching UTF-16LE.
        for (std::size_t i = 0; i + 1 < produced; i += 2) {
            out.push_back(static_cast<char16_t>(static_cast<unsigned char>(chunk[i]) |
                                                (static_cast<unsigned char>(chunk[i + 1]) << 8)));
        }
        // E2BIG only means the chunk is full, so the loop goes on with an empty one. An error of 0
        // means all the input was taken, which ends the loop.
        if (error == E2BIG || error == 0) continue;
        // A byte sequence the page cannot map, or one cut off at the end of the input.
        out.push_back(u'\uFFFD');
        // EINVAL marks a sequence cut off at the end, so every byte left is dropped behind the
        // single U+FFFD.
        std::size_t skip = error == EINVAL
                               ? in_left
                               : BadSequenceLength(code_page, reinterpret_cast<unsigned char*>(in), in_left);
        in += skip;
        in_left -= skip;
        // Resets the shift state, so the next sequence is read from a clean start.
        iconv(converter.Get(), nullptr, nullptr, nullptr, nullptr);
    }
    return true;
}

bool EncodeCodePage(int code_page, const char16_t* text, std::size_t length, std::string& out) {
    if (code_page < 0 || code_page > 65535) return false;
    Converter converter(IconvName(code_page), "UTF-16LE");
    if (!converter.IsOpen()) return false;
    std::string units;
    units.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        // The UTF-16LE input is built by hand: low byte, then high byte, for each unit.
        units.push_back(static_cast<char>(text[i] & 0xFF));
        units.push_back(static_cast<char>(text[i] >> 8));
    }
    char* in = units.data();
    std::size_t in_left = units.size();
    char chunk[1024];
    while (in_left > 0) {
        char* next = chunk;
        std::size_t room = sizeof chunk;
        std::size_t result = iconv(converter.Get(), &in, &in_left, &next, &room);
        int error = result == static_cast<std::size_t>(-1) ? errno : 0;
        out.append(chunk, sizeof chunk - room);
        if (error == E2BIG || error == 0) continue;
        // A unit the page cannot represent (or a lone surrogate): one '?' per unit, as Windows does.
        out.push_back('?');
        // Skips exactly one unit, or the lone byte left at the end.
        std::size_t skip = in_left >= 2 ? 2 : in_left;
        in += skip;
        in_left -= skip;
        iconv(converter.Get(), nullptr, nullptr, nullptr, nullptr);
    }
    return true;
}

}  // namespace qel::platform

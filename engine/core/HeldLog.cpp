/*
 * Keeps log lines back per thread. A thread-local pointer names the HeldLog that holds on the
 * current thread. The write functions of the held table, handed out by GetHeldTable, copy each
 * call's text into a Line tagged with its kind and append it to that HeldLog. When no HeldLog
 * holds, they drop the line. Hold and Stop set and clear the pointer. Release moves the lines out
 * and replays each one through the matching operation of the log interface currently loaded.
 */
#include "engine/core/HeldLog.h"

#include <utility>

#include "engine/core/LogFrontEnds.h"

namespace qel {

namespace {

// Each thread has its own holder. A second Hold on the same thread replaces the first holder.
thread_local HeldLog* holding = nullptr;

// A negative length means the text runs to its terminator. Otherwise exactly length units are
// copied. A null text gives an empty string.
std::u16string Wide(const char16_t* text, int length) {
    if (text == nullptr) return {};
    return length < 0 ? std::u16string(text) : std::u16string(text, static_cast<std::size_t>(length));
}

std::string Bytes(const char* text, int length) {
    if (text == nullptr) return {};
    return length < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(length));
}

// When nothing holds on this thread, the call is lost rather than written. Wide kinds fill text,
// and 8-bit kinds fill bytes and code_page.
void Keep(HeldLog::Kind kind, std::u16string text, std::string bytes = {}, int code_page = 0) {
    if (holding != nullptr) holding->Add({kind, std::move(text), std::move(bytes), code_page});
}

// Open reports failure and Close does nothing, because this table only records lines.
bool Open(const char16_t*, const char16_t*, int, bool) { return false; }
void Close() {}
void WriteNewLine() { Keep(HeldLog::Kind::NewLine, {}); }
void WriteW(const char16_t* text, int length) { Keep(HeldLog::Kind::Text, Wide(text, length)); }
void WriteLineW(const char16_t* text) { Keep(HeldLog::Kind::Line, Wide(text, -1)); }
void WriteA(int code_page, const char* text, int length) {
    Keep(HeldLog::Kind::Text8, {}, Bytes(text, length), code_page);
}
void WriteLineA(int code_page, const char* text) { Keep(HeldLog::Kind::Line8, {}, Bytes(text, -1), code_page); }
void ShowMessageW(const char16_t* text) { Keep(HeldLog::Kind::Message, Wide(text, -1)); }
void ShowMessageA(int code_page, const char* text) {
    Keep(HeldLog::Kind::Message8, {}, Bytes(text, -1), code_page);
}
void WriteErrorW(const char16_t* text) { Keep(HeldLog::Kind::Error, Wide(text, -1)); }
void WriteErrorA(int code_page, const char* text) { Keep(HeldLog::Kind::Error8, {}, Bytes(text, -1), code_page); }

constexpr LogPlugInInterface kHeldTable = {Open,         Close,        WriteNewLine, WriteW,      WriteLineW, WriteA,
                                           WriteLineA,   ShowMessageW, ShowMessageA, WriteErrorW, WriteErrorA};

}  // namespace

namespace log_detail {

HeldLog* GetHeldLog() { return holding; }
const LogPlugInInterface* GetHeldTable() { return &kHeldTable; }

}  // namespace log_detail

HeldLog::~HeldLog() { Stop(); }

void HeldLog::Hold() { holding = this; }

// The pointer is cleared only when this object is the holder, so destroying or stopping a HeldLog
// never stops a different one that now holds on the thread.
void HeldLog::Stop() {
    if (holding == this) holding = nullptr;
}

void HeldLog::Release() {
    // The lines are taken out before the replay starts, so lines_ is empty and ready for reuse
    // whatever the writes do.
    std::vector<Line> lines = std::move(lines_);
    lines_.clear();
    // The log itself, whatever the calling thread does.
    const LogPlugInInterface* log = log_detail::log_interface.load(std::memory_order_acquire);
    // Without a log, the lines taken out above are lost.
    if (log == nullptr) return;
    for (const Line& line : lines) {
        const char16_t* text = line.text.c_str();
        const char* bytes = line.bytes.c_str();
        switch (line.kind) {
            case Kind::NewLine: log->WriteNewLine(); break;
            // Text and Text8 pass their stored length, while the line, message and error kinds
            // pass only the pointer and are read to the terminator.
            case Kind::Text: log->WriteW(text, static_cast<int>(line.text.size())); break;
            case Kind::Line: log->WriteLineW(text); break;
            case Kind::Text8: log->WriteA(line.code_page, bytes, static_cast<int>(line.bytes.size())); break;
            case Kind::Line8: log->WriteLineA(line.code_page, bytes); break;
            case Kind::Message: log->ShowMessageW(text); break;
            case Kind::Message8: log->ShowMessageA(line.code_page, bytes); break;
            case Kind::Error: log->WriteErrorW(text); break;
            case Kind::Error8: log->WriteErrorA(line.code_page, bytes); break;
            // Notices have no entry in the table and go through log_detail::WriteNotice with the
            // log.
            case Kind::Notice: log_detail::WriteNotice(log, text); break;
        }
    }
}

}  // namespace qel

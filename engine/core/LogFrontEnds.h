#pragma once
// The log front ends: printf-style line writers over the log's operation table.
//
// One process-wide pointer names the table in use; it is null while no log is open, and then every
// front end returns at once, before any formatting. The log sets and clears the pointer on the main
// thread; the front ends read it atomically, so the audio and loader threads may write lines while
// the log closes (the table's own operations are serialised by the log). Lines are formatted on the
// stack, 1024 units with the terminator, and cut when longer; nothing is allocated.
#include <atomic>

#include "engine/core/Format.h"
#include "engine/core/PlugInInterface.h"

namespace qel {

namespace log_detail {
inline std::atomic<const LogPlugInInterface*> log_interface{nullptr};
constexpr int kLineUnits = 1024;
// Writes a line through table; the built-in log also echoes it to the console (LogPlugIn.cpp).
void WriteNotice(const LogPlugInInterface* table, const char16_t* line);
}  // namespace log_detail

// Makes table the one the front ends write to (null: no log); returns the previous one.
inline const LogPlugInInterface* SetLogInterface(const LogPlugInInterface* table) {
    return log_detail::log_interface.exchange(table, std::memory_order_acq_rel);
}

inline const LogPlugInInterface* GetLogInterface() {
    return log_detail::log_interface.load(std::memory_order_acquire);
}

// A general log line (WriteLineW).
template <class... Args>
void LogInfo(FormatString<Args...> format, const Args&... args) {
    const LogPlugInInterface* log = GetLogInterface();
    if (log == nullptr) return;
    char16_t line[log_detail::kLineUnits];
    format::WriteArgs<char16_t>(line, log_detail::kLineUnits, format.Get(), args...);
    log->WriteLineW(line);
}

// A general log line that the console shows as well: the few start-up lines that tell a user or a
// packager what the program found (the file keeps every line, the console only these and errors).
template <class... Args>
void LogNotice(FormatString<Args...> format, const Args&... args) {
    const LogPlugInInterface* log = GetLogInterface();
    if (log == nullptr) return;
    char16_t line[log_detail::kLineUnits];
    format::WriteArgs<char16_t>(line, log_detail::kLineUnits, format.Get(), args...);
    log_detail::WriteNotice(log, line);
}

// An error line (WriteErrorW); while the game runs the log also shows it in a message box.
template <class... Args>
void LogError(FormatString<Args...> format, const Args&... args) {
    const LogPlugInInterface* log = GetLogInterface();
    if (log == nullptr) return;
    char16_t line[log_detail::kLineUnits];
    format::WriteArgs<char16_t>(line, log_detail::kLineUnits, format.Get(), args...);
    log->WriteErrorW(line);
}

// A message box only (ShowMessageW); nothing is written to the file.
template <class... Args>
void LogMessageBox(FormatString<Args...> format, const Args&... args) {
    const LogPlugInInterface* log = GetLogInterface();
    if (log == nullptr) return;
    char16_t line[log_detail::kLineUnits];
    format::WriteArgs<char16_t>(line, log_detail::kLineUnits, format.Get(), args...);
    log->ShowMessageW(line);
}

// An 8-bit line in a code page (WriteLineA); "%s" takes a const char* text here.
template <class... Args>
void LogPrint(int code_page, FormatString8<Args...> format, const Args&... args) {
    const LogPlugInInterface* log = GetLogInterface();
    if (log == nullptr) return;
    char line[log_detail::kLineUnits];
    format::WriteArgs<char>(line, log_detail::kLineUnits, format.Get(), args...);
    log->WriteLineA(code_page, line);
}

// An 8-bit text in a code page written as it is, unformatted and of any length (WriteLineA): a
// text of several lines, separated by "\r\n", costs the log one write.
inline void LogPrintText(int code_page, const char* text) {
    const LogPlugInInterface* log = GetLogInterface();
    if (log != nullptr) log->WriteLineA(code_page, text);
}

// An empty line (WriteNewLine).
inline void LogNewLine() {
    const LogPlugInInterface* log = GetLogInterface();
    if (log != nullptr) log->WriteNewLine();
}

}  // namespace qel

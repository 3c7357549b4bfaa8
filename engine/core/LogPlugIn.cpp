#include "engine/core/LogPlugIn.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/FileHelpers.h"
#include "engine/core/HeldLog.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/SystemPaths.h"
#include "engine/platform/Clock.h"
#include "engine/platform/CodePage.h"
#include "engine/platform/HostPath.h"
#include "engine/platform/LockedFile.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/UserFolders.h"
#include "engine/platform/Utf8.h"

namespace qel {

namespace {

constexpr int kConversionStep = 1024;
constexpr int kLastNumberedName = 65535;
constexpr const char16_t* kCaption = u"Warning";
// The error lines kept for the program's own failure report: the last ones, where the cause is.
constexpr std::size_t kKeptErrors = 16;

struct LogState {
    std::mutex lock;
    platform::LockedFile file;
    std::unique_ptr<char16_t[]> conversion;
    int capacity = 0;
    bool show_errors = false;
    // Kept after the file closes: the program reports them when the game could not start.
    std::string host_path;
    std::vector<std::u16string> errors;
};

LogState& State() {
    static LogState state;
    return state;
}

// The table the front ends point to. It is never freed, so a thread that read the pointer just
// before the log closed still calls into valid operations, which then do nothing.
LogPlugInInterface log_table{};

// ---- writing (the caller holds the lock) ------------------------------------------------------

void WriteUnits(LogState& state, const char16_t* text, std::size_t length) {
    std::string bytes(length * 2, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    state.file.Write(bytes.data(), bytes.size());
}

void WriteLineEnd(LogState& state) { WriteUnits(state, u"\r\n", 2); }

void EchoToConsole(std::u16string_view text) {
    std::string echo = platform::EncodeUtf8(text);
    echo += '\n';
    std::fwrite(echo.data(), 1, echo.size(), stdout);
    std::fflush(stdout);
}

// The file keeps every line; the console only those of kind Console and Error, so that a start
// does not fill the terminal with the graphics and sound dumps.
enum class LineKind { Info, Console, Error };

void WriteLocked(LogState& state, const char16_t* text, int length, LineKind kind = LineKind::Info) {
    if (!state.file.IsOpen()) return;
    if (text == nullptr) length = 0;
    if (length < 0) length = GetStrLen(text);
    WriteUnits(state, text, static_cast<std::size_t>(length));
    WriteLineEnd(state);
    // A text given with a length need not be terminated.
    std::u16string_view line(text != nullptr ? text : u"", static_cast<std::size_t>(length));
    if (kind != LineKind::Info) EchoToConsole(line);
    if (kind == LineKind::Error) {
        if (state.errors.size() == kKeptErrors) state.errors.erase(state.errors.begin());
        state.errors.emplace_back(line);
    }
}

// Converts an 8-bit text into the conversion buffer; returns the number of units, -1 when closed.
int ConvertLocked(LogState& state, int code_page, const char* text, int byte_length) {
    if (!state.file.IsOpen()) return -1;
    std::size_t count = text == nullptr ? 0 : byte_length < 0 ? std::strlen(text) : static_cast<std::size_t>(byte_length);
    std::u16string units;
    if (count > 0) platform::DecodeCodePage(code_page, text, count, units);
    auto length = static_cast<int>(units.size());
    if (length > state.capacity) {
        int capacity = (length + kConversionStep - 1) / kConversionStep * kConversionStep;
        state.conversion.reset(new char16_t[capacity + 1]);
        state.capacity = capacity;
    }
    std::memcpy(state.conversion.get(), units.data(), units.size() * sizeof(char16_t));
    state.conversion[length] = 0;
    return length;
}

bool IsShowingErrors() {
    std::lock_guard<std::mutex> hold(State().lock);
    return State().file.IsOpen() && State().show_errors;
}

// ---- opening ------------------------------------------------------------------------------------

std::u16string JoinedBase(const char16_t* folder, const char16_t* name) {
    std::u16string base = folder != nullptr ? folder : u"";
    if (!base.empty() && base.back() != u'\\') base += u'\\';
    return base + (name != nullptr ? name : u"");
}

enum class FolderResult { Opened, AllHeld, Refused };

// The plain name, then the numbered names; stops at once when the folder takes no file at all.
FolderResult OpenInFolder(LogState& state, const std::u16string& base) {
    for (int n = 0; n <= kLastNumberedName; ++n) {
        std::u16string path = base;
        if (n > 0) path += u"." + std::u16string(String(n).GetText());
        path += u".Loginfo";
        switch (state.file.OpenForWriting(path)) {
            case platform::LockedFile::OpenResult::Opened:
                state.host_path = platform::ToHostPath(path);
                return FolderResult::Opened;
            case platform::LockedFile::OpenResult::FolderRefused: return FolderResult::Refused;
            case platform::LockedFile::OpenResult::Held:
            case platform::LockedFile::OpenResult::NameRefused: break;
        }
    }
    return FolderResult::AllHeld;
}

// The fallback folder for a log whose own folder takes no file at all: an installed game's folder
// is read-only. Made, when missing, without the log's lock: making it may write log lines.
std::u16string MakeFallbackFolder() {
    std::u16string state_folder = platform::GetUserFolder(platform::UserFolder::State);
    if (state_folder.empty()) return {};
    std::u16string fallback = state_folder + u"\\Larkwood\\Kestrin";
    return MakePath(fallback.c_str()) ? fallback : std::u16string();
}

void WriteHead(LogState& state) {
    state.file.Write("\xFF\xFE", 2);
    platform::LocalDateTime now = platform::GetLocalDateTime();
    char16_t line[128];
    int length = FormatStr(line, u"创建日志,时间:%d年%d月%d日 %d点%d分", now.year, now.month, now.day, now.hour,
                           now.minute);
    WriteUnits(state, line, static_cast<std::size_t>(length));
    WriteLineEnd(state);
    WriteLineEnd(state);
}

// ---- the table's operations -------------------------------------------------------------------

bool Open(const char16_t* folder, const char16_t* name, int /*code_page*/, bool show_errors) {
    LogState& state = State();
    FolderResult result;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        state.file.Close();
        result = OpenInFolder(state, JoinedBase(folder, name));
    }
    std::u16string fallback = result == FolderResult::Refused ? MakeFallbackFolder() : std::u16string();
    bool opened;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        if (result != FolderResult::Opened && !fallback.empty()) {
            result = OpenInFolder(state, JoinedBase(fallback.c_str(), name));
        }
        opened = result == FolderResult::Opened;
        state.errors.clear();
        if (!opened) state.host_path.clear();
        if (opened) {
            WriteHead(state);
            state.conversion.reset(new char16_t[kConversionStep + 1]);
            state.capacity = kConversionStep;
            state.show_errors = show_errors;
        }
    }
    if (!opened) {
        char16_t text[1024];
        FormatStr(text, u"创建日志文件<%s><%s>失败", folder, name);
        platform::ShowErrorMessageBox(kCaption, text);
    }
    return opened;
}

void Close() {
    LogState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    if (!state.file.IsOpen()) return;
    WriteLineEnd(state);
    const char16_t* closing = u"关闭日志!";
    WriteUnits(state, closing, static_cast<std::size_t>(GetStrLen(closing)));
    WriteLineEnd(state);
    // Only the file closes: the process's standard output stays open.
    state.file.Close();
    state.conversion.reset();
    state.capacity = 0;
}

void WriteNewLine() {
    LogState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.file.IsOpen()) WriteLineEnd(state);
}

void WriteW(const char16_t* text, int length) {
    std::lock_guard<std::mutex> hold(State().lock);
    WriteLocked(State(), text, length);
}

void WriteLineW(const char16_t* text) { WriteW(text, -1); }

void WriteA(int code_page, const char* text, int byte_length) {
    LogState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    int length = ConvertLocked(state, code_page, text, byte_length);
    if (length >= 0) WriteLocked(state, state.conversion.get(), length);
}

void WriteLineA(int code_page, const char* text) { WriteA(code_page, text, -1); }

void ShowMessageW(const char16_t* text) {
    {
        std::lock_guard<std::mutex> hold(State().lock);
        if (!State().file.IsOpen()) return;
        // Not a line of the file, but a warning the person at the terminal should see as well.
        EchoToConsole(text != nullptr ? text : u"");
    }
    platform::ShowErrorMessageBox(kCaption, text != nullptr ? text : u"");
}

void ShowMessageA(int code_page, const char* text) {
    std::u16string converted;
    if (text != nullptr) platform::DecodeCodePage(code_page, text, std::strlen(text), converted);
    ShowMessageW(converted.c_str());
}

void WriteErrorW(const char16_t* text) {
    {
        std::lock_guard<std::mutex> hold(State().lock);
        WriteLocked(State(), text, -1, LineKind::Error);
    }
    if (IsShowingErrors()) platform::ShowErrorMessageBox(kCaption, text != nullptr ? text : u"");
}

void WriteErrorA(int code_page, const char* text) {
    LogState& state = State();
    std::u16string shown;
    bool show;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        int length = ConvertLocked(state, code_page, text, -1);
        if (length < 0) return;
        WriteLocked(state, state.conversion.get(), length, LineKind::Error);
        // A copy: the buffer is free for other threads once the lock is given back.
        shown.assign(state.conversion.get(), static_cast<std::size_t>(length));
        show = state.show_errors;
    }
    if (show) platform::ShowErrorMessageBox(kCaption, shown);
}

constexpr LogPlugInInterface kOperations = {Open,        Close,      WriteNewLine, WriteW,
                                            WriteLineW,  WriteA,     WriteLineA,   ShowMessageW,
                                            ShowMessageA, WriteErrorW, WriteErrorA};

}  // namespace

LogPlugIn::LogPlugIn() : PlugIn(String(u"UNICODE格式文本日志输出"), String(u"LogPlugIn")) {
    slot = 1;
    interface_function = &LogPlugIn::GetInterface;
}

bool LogPlugIn::GetInterface(int32_t interface_version, void* table) {
    if (interface_version != QEL_LOG_INTERFACE_VERSION || table == nullptr) return false;
    *static_cast<LogPlugInInterface*>(table) = kOperations;
    return true;
}

LogPlugIn* CreateLog(const char16_t* folder, const char16_t* name, int code_page, bool show_errors) {
    auto* plug_in = new LogPlugIn();
    RegisterPlugIn(plug_in, 1);
    // Filled before it is published: a thread never sees a half-made table.
    plug_in->GetInterface(QEL_LOG_INTERFACE_VERSION, &log_table);
    SetLogInterface(&log_table);
    if (log_table.Open(folder, name, code_page, show_errors)) {
        LogEngineInfo();
        return plug_in;
    }
    ReleasePlugIn(plug_in);
    SetLogInterface(nullptr);
    return nullptr;
}

bool OpenLog() {
    std::u16string program = GetProgramFileName();
    std::size_t slash = program.rfind(u'\\');
    std::size_t dot = program.rfind(u'.');
    // Only a dot in the file name starts an extension; a program without one keeps its name.
    if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) program.resize(dot);
    std::u16string folder = slash == std::u16string::npos ? std::u16string() : program.substr(0, slash);
    std::u16string name = slash == std::u16string::npos ? program : program.substr(slash + 1);
    return CreateLog(folder.c_str(), name.c_str(), 936, true) != nullptr;
}

void CloseLog() {
    if (GetLogInterface() == nullptr) return;
    SetLogInterface(nullptr);
    log_table.Close();
}

void LogEngineInfo() {
    LogNotice(u"这个软件使用了《%s》进行开发", GetSystemString(EngineName));
    LogNotice(u"这个软件所使用的版本是：v%s", GetSystemString(EngineVersion));
    LogNewLine();
    // Where the rest is: on the console only, the file knows where it is.
    std::lock_guard<std::mutex> hold(State().lock);
    if (State().file.IsOpen()) EchoToConsole(u"日志文件: " + platform::DecodeUtf8(State().host_path));
}

std::string GetLogFilePath() {
    std::lock_guard<std::mutex> hold(State().lock);
    return State().host_path;
}

std::vector<std::u16string> GetLoggedErrors() {
    std::lock_guard<std::mutex> hold(State().lock);
    return State().errors;
}

namespace log_detail {

void WriteNotice(const LogPlugInInterface* table, const char16_t* line) {
    if (table == GetHeldTable()) {
        // Held, and written as a notice when the held lines are.
        if (HeldLog* held = GetHeldLog()) held->Add({HeldLog::Kind::Notice, line != nullptr ? line : u"", {}, 0});
        return;
    }
    if (table != &log_table) {
        table->WriteLineW(line);
        return;
    }
    std::lock_guard<std::mutex> hold(State().lock);
    WriteLocked(State(), line, -1, LineKind::Console);
}

}  // namespace log_detail

int GetLogConversionCapacity() {
    std::lock_guard<std::mutex> hold(State().lock);
    return State().capacity;
}

}  // namespace qel

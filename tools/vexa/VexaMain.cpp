// vexa: runs Vexa scripts against recording host functions, for script authors and tests.
//
//   vexa --decls FILE SCRIPT...
//
// FILE holds one declaration a line: host functions ("void Show(string,int)", "int Count() = 3")
// and host variables ("int Flag = 1"); "= N" is the value a function answers (else 0) or the
// value of a variable (else 0). The scripts are compiled in order into one engine (UTF-16LE
// with a byte-order mark, or UTF-8), then "main" runs. Every host call prints one line on
// standard output; the engine's log lines go to standard error, and so does one line
// "SCRIPT:LINE: what" for each part of a script that the compile leaves out (a call of no
// command or of one whose arguments do not fit, a string without its closing quote, an if's
// condition that runs on, a function whose body does not end ...); "main" then does not run.
// Exit status: 0 when every script compiled whole and "main" ran to its end, 1 when compiling
// failed or left something out, or running failed, 2 for a usage error, a file that cannot be
// read or a declaration that cannot be bound.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/LogFrontEnds.h"
#include "engine/platform/Utf8.h"
#include "engine/script/VexaEngine.h"
#include "tools/vexa/CompileReport.h"
#include "tools/vexa/ConsoleLog.h"
#include "tools/vexa/VexaRecorder.h"

namespace {

using namespace qel;

constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

void Complain(const std::string& text)
{
    std::fflush(stdout);
    std::fprintf(stderr, "vexa: %s\n", text.c_str());
}

bool ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// UTF-16LE after a byte-order mark, else UTF-8 (a UTF-8 byte-order mark is passed over: the
// tokenizer would read it as a stray character and end the script there).
bool DecodeText(const std::string& bytes, std::u16string& text)
{
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
        if (bytes.size() % 2 != 0) return false;
        text.clear();
        text.reserve(bytes.size() / 2 - 1);
        for (size_t i = 2; i < bytes.size(); i += 2)
            text += char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
        return true;
    }
    size_t start = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    text = platform::DecodeUtf8(std::string_view(bytes).substr(start));
    return true;
}

bool ReadText(const std::string& path, std::u16string& text)
{
    std::string bytes;
    if (!ReadFile(path, bytes)) {
        Complain(path + ": cannot be read");
        return false;
    }
    if (!DecodeText(bytes, text)) {
        Complain(path + ": UTF-16 text of an odd number of bytes");
        return false;
    }
    return true;
}

bool BindDeclarations(VexaEngine& engine, VexaRecorder& recorder, const std::string& path)
{
    std::u16string text;
    if (!ReadText(path, text)) return false;
    size_t start = 0;
    for (int number = 1; start <= text.size(); ++number) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        std::u16string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        std::string error;
        if (!recorder.BindLine(engine, line, error)) {
            Complain(path + ":" + std::to_string(number) + ": " + error + ": " +
                     platform::EncodeUtf8(line));
            return false;
        }
        start = end + 1;
    }
    return true;
}

int RunScripts(const std::string& decls, const std::vector<std::string>& scripts)
{
    std::unique_ptr<VexaEngine> engine(static_cast<VexaEngine*>(CreateVexaEngine()));
    VexaRecorder recorder(stdout);
    if (!decls.empty() && !BindDeclarations(*engine, recorder, decls)) return exit_usage;

    bool whole = true;
    for (const std::string& path : scripts) {
        std::u16string text;
        if (!ReadText(path, text)) return exit_usage;
        if (text.size() > size_t(INT32_MAX)) {
            Complain(path + ": too large");
            return exit_usage;
        }
        // An empty file adds nothing (the engine refuses a text of no units).
        if (text.empty()) continue;
        const bool compiled = engine->AddScript(text.c_str(), int(text.size()));
        for (const std::string& line : DescribeCompileNotes(*engine, path)) Complain(line);
        if (!compiled) {
            Complain(path + ": compiling failed");
            return exit_failed;
        }
        if (engine->compile_note_count > 0) {
            Complain(path + ": compiled with parts left out");
            whole = false;
        }
    }
    if (!whole) return exit_failed;
    bool ran = engine->Run(u"main");
    std::fflush(stdout);
    if (!ran) {
        Complain("running main failed");
        return exit_failed;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qel::SetLogInterface(&qel::GetConsoleLog());
    std::string decls;
    std::vector<std::string> scripts;
    bool usable = true;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--decls" && i + 1 < argc && decls.empty()) decls = argv[++i];
        else if (argument.starts_with("-")) usable = false;
        else scripts.push_back(argument);
    }
    if (!usable || scripts.empty()) {
        std::fprintf(stderr, "usage: vexa --decls FILE SCRIPT...\n");
        return exit_usage;
    }
    int status = RunScripts(decls, scripts);
    qel::SetLogInterface(nullptr);
    return status;
}

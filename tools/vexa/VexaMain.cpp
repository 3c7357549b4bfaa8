// vexa: runs Vexa scripts against recording host functions, for script authors and tests.
//
//   vexa --decls FILE [--max-commands N] SCRIPT...
//
// FILE holds one declaration a line: host functions ("void Show(string,int)", "int Count() = 3")
// and host variables ("int Flag = 1"); "= N" is the value a function answers (else 0) or the
// value of a variable (else 0). A line "[NAME]" begins the declarations of the script of that
// file name (any case), which runs with those alone; a script no such line names runs with the
// declarations before the first of them (and when it calls commands of a named set, it is told
// which). The build writes the story's commands, and those of each data script under its name,
// into story.decls beside vexa. Each script is checked alone, as the game compiles each script
// into an engine of its own: it is compiled (UTF-16LE with a byte-order mark, or UTF-8; other
// text is refused) into a new engine with its declarations bound, then its "main" runs,
// for at most N commands (100000 unless given): a main that has not come to its end by then is
// stopped and named with the line it stopped at. Every host call prints one line on standard output,
// after a line "SCRIPT:" when several scripts are given; the engine's log lines go to standard
// error, and so does one line "SCRIPT:LINE: what" for each part of a script that the compile
// leaves out or that fails when it runs (a call of no command or of one whose arguments do not
// fit, surplus arguments, a string without its closing quote, an if's condition that runs on, a
// function whose body does not end, a goto to a label its function lacks ...).
// "main" runs as the game runs it: also when parts were left out, not when the compile failed.
// Exit status: 0 when every script compiled whole and its "main" ran to its end, 1 when a
// compile failed or left something out, the script has no main, running failed (named with the
// line of the command that failed) or was stopped at the bound, 2 for a usage error (no --decls
// among them), a file that cannot be read (or is neither UTF-8 nor UTF-16LE with its mark) or a
// declaration that cannot be bound.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/LogFrontEnds.h"
#include "engine/platform/Utf8.h"
#include "engine/script/VexaCompileReport.h"
#include "engine/script/VexaEngine.h"
#include "tools/vexa/ConsoleLog.h"
#include "tools/vexa/VexaRecorder.h"

namespace {

using namespace qel;

constexpr int exit_failed = 1;
constexpr int exit_usage = 2;
// Far more than a script's main runs between two of the player's moves, and bounded output.
constexpr int64_t default_max_commands = 100000;

// The lines of one set of declarations, with their line numbers in the file.
using DeclarationLines = std::vector<std::pair<int, std::u16string>>;

// A declarations file: the lines for the story's scripts, and those of the scripts named by a
// "[NAME]" line.
struct Declarations {
    std::string path;
    DeclarationLines story;
    std::vector<std::pair<std::string, DeclarationLines>> named;  // by file name, as written
};

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// The name of the file, without its folders.
std::string FileName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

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
// tokenizer would read it as a stray character and end the script there). Null when the text is
// neither, with what it is instead.
const char* DecodeText(const std::string& bytes, std::u16string& text)
{
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
        if (bytes.size() % 2 != 0) return "UTF-16 text of an odd number of bytes";
        text.clear();
        text.reserve(bytes.size() / 2 - 1);
        for (size_t i = 2; i < bytes.size(); i += 2)
            text += char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
        return nullptr;
    }
    const std::string_view utf8 = std::string_view(bytes).substr(
        bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0);
    text = platform::DecodeUtf8(utf8);
    // The decoder replaces what it cannot read: a text that does not come back the same is not
    // UTF-8 (another code page), and textconv, which makes the game's copy, refuses it too.
    if (platform::EncodeUtf8(text) != utf8)
        return "not UTF-8 text, nor UTF-16LE with a byte-order mark (textconv refuses it too: save it as UTF-8)";
    return nullptr;
}

bool ReadText(const std::string& path, std::u16string& text)
{
    std::string bytes;
    if (!ReadFile(path, bytes)) {
        Complain(path + ": cannot be read");
        return false;
    }
    if (const char* refused = DecodeText(bytes, text)) {
        Complain(path + ": " + refused);
        return false;
    }
    return true;
}

// Splits the file into its sets: a line "[NAME]" (spaces around it allowed) begins NAME's.
Declarations SplitDeclarations(const std::string& path, const std::u16string& text)
{
    Declarations decls;
    decls.path = path;
    DeclarationLines* current = &decls.story;
    size_t start = 0;
    for (int number = 1; start <= text.size(); ++number) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        std::u16string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        start = end + 1;
        const size_t first = line.find_first_not_of(u" \t");
        const size_t last = line.find_last_not_of(u" \t");
        if (first != std::u16string::npos && line[first] == u'[' && line[last] == u']' && last > first + 1) {
            decls.named.emplace_back(platform::EncodeUtf8(line.substr(first + 1, last - first - 1)),
                                     DeclarationLines());
            current = &decls.named.back().second;
            continue;
        }
        current->emplace_back(number, std::move(line));
    }
    return decls;
}

// The set a script runs with, by its file name; null for the story's.
const std::pair<std::string, DeclarationLines>* NamedDeclarationsFor(const Declarations& decls,
                                                                      const std::string& script)
{
    const std::string name = Lower(FileName(script));
    for (const auto& named : decls.named)
        if (Lower(named.first) == name) return &named;
    return nullptr;
}

bool BindDeclarations(VexaEngine& engine, VexaRecorder& recorder, const std::string& path,
                      const DeclarationLines& lines)
{
    for (const auto& [number, line] : lines) {
        std::string error;
        if (!recorder.BindLine(engine, line, error)) {
            Complain(path + ":" + std::to_string(number) + ": " + error + ": " +
                     platform::EncodeUtf8(line));
            return false;
        }
    }
    return true;
}

// Where a run stood, "PATH:LINE: " of the command `back` commands before the next one (0: the one
// a bounded run stopped before; 1: the one that failed, which the frame already points past), and
// its function; "PATH: " without a frame or a line.
std::string StoodAt(const VexaEngine& engine, const std::string& path, int back, std::string& func_name)
{
    String name;
    int index = 0;
    if (!engine.GetPosition(name, index)) return path + ": ";
    func_name = platform::EncodeUtf8(std::u16string_view(name.GetText(), size_t(name.GetLength())));
    const int32_t line = engine.GetCommandLine(name, index - back);
    return line > 0 ? path + ":" + std::to_string(line) + ": " : path + ": ";
}

// A script checked against the story's commands that calls commands of a data script: a data
// script's commands are picked by its file name alone, which this one does not have (a copy under
// another name, the build's "Music.CPP.in").
void SayWhoseCommandsAreMissing(const Declarations& decls, const VexaEngine& engine, const std::string& path)
{
    std::vector<const String*> unknown;
    for (const VexaCompileNote& note : engine.compile_notes)
        if (note.kind == VexaCompileNoteKind::UnknownCall) unknown.push_back(&note.name);
    if (unknown.empty()) return;
    for (const auto& [file, lines] : decls.named) {
        VexaRecorder recorder(stdout);
        VexaEngine data;
        std::string error;
        for (const auto& line : lines) recorder.BindLine(data, line.second, error);
        std::vector<std::string> names;
        for (const String* name : unknown) {
            const std::string text = platform::EncodeUtf8(std::u16string_view(name->GetText(), size_t(name->GetLength())));
            if (data.FindFuncMap(*name) != nullptr && std::find(names.begin(), names.end(), text) == names.end())
                names.push_back(text);
        }
        if (names.empty()) continue;
        std::string list;
        for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
        Complain(path + ": " + list + (names.size() > 1 ? " are commands" : " is a command") + " of the data script " +
                 file + ": a script is checked against them only under that file name (this one was checked "
                 "against the story's commands)");
    }
}

// Compiles the script alone into an engine of its own and runs its main as the game does: not
// after a failed compile (the game ends the story there), also when parts were left out.
int CheckScript(const Declarations& decls, int64_t max_commands, const std::string& path)
{
    std::u16string text;
    if (!ReadText(path, text)) return exit_usage;
    if (text.size() > size_t(INT32_MAX)) {
        Complain(path + ": too large");
        return exit_usage;
    }
    // The engine refuses a text of no units; the game ends the story at an empty script.
    if (text.empty()) {
        Complain(path + ": empty: it has no main to run");
        return exit_failed;
    }
    VexaRecorder recorder(stdout);  // outlives the engine, which calls its functions
    std::unique_ptr<VexaEngine> engine(static_cast<VexaEngine*>(CreateVexaEngine()));
    const auto* named = NamedDeclarationsFor(decls, path);
    if (!BindDeclarations(*engine, recorder, decls.path, named != nullptr ? named->second : decls.story))
        return exit_usage;

    const bool compiled = engine->AddScript(text.c_str(), int(text.size()));
    const bool whole = compiled && engine->compile_note_count == 0;
    // The notes come before the run: a main that waits in a loop runs until it is stopped.
    const std::u16string path_text = platform::DecodeUtf8(path);
    for (const String& line : DescribeCompileNotes(*engine, String(path_text.c_str(), int(path_text.size()))))
        Complain(platform::EncodeUtf8(std::u16string_view(line.GetText(), size_t(line.GetLength()))));
    if (named == nullptr) SayWhoseCommandsAreMissing(decls, *engine, path);
    if (!compiled) {
        Complain(path + ": compiling failed: main does not run (the game ends the story here)");
        return exit_failed;
    }
    const bool has_main = engine->FindScriptFunc(u"main") != nullptr;
    engine->run_budget = max_commands;
    const bool ran = engine->Run(u"main");  // without a main: the game's line for it
    std::fflush(stdout);
    if (!has_main) {
        Complain(path + ": it has no function main: nothing runs (the game ends the story here)");
        return exit_failed;
    }
    if (!ran) {
        // As the game names it: the line of the command that failed, and its function.
        std::string func_name;
        const std::string place = StoodAt(*engine, path, 1, func_name);
        Complain(place + "running main failed" +
                 (func_name.empty() ? std::string() : ", in the function " + func_name) +
                 " (the game ends the story here)");
    }
    // A goto to a missing label leaves nothing out: its note says that it fails when it runs.
    const bool left_out = engine->compile_note_count > int64_t(engine->compile_notes.size()) ||
                          std::any_of(engine->compile_notes.begin(), engine->compile_notes.end(),
                                      [](const VexaCompileNote& note) { return note.kind != VexaCompileNoteKind::MissingLabel; });
    if (left_out) Complain(path + ": compiled with parts left out: main ran without them, as in the game");
    if (engine->run_budget_spent) {
        std::string func_name;
        const std::string place = StoodAt(*engine, path, 0, func_name);
        Complain(place + "stopped after " + std::to_string(max_commands) + " commands, in the function " +
                 func_name + ": main did not come to its end (a loop with no way out?); --max-commands N runs more");
        return exit_failed;
    }
    return ran && whole ? 0 : exit_failed;
}

int CheckScripts(const std::string& path, int64_t max_commands, const std::vector<std::string>& scripts)
{
    // The declarations are read once; a line that cannot be bound stops before any script.
    std::u16string decls_text;
    if (!ReadText(path, decls_text)) return exit_usage;
    const Declarations decls = SplitDeclarations(path, decls_text);
    {
        VexaRecorder recorder(stdout);
        std::unique_ptr<VexaEngine> engine(static_cast<VexaEngine*>(CreateVexaEngine()));
        if (!BindDeclarations(*engine, recorder, path, decls.story)) return exit_usage;
    }
    for (const auto& named : decls.named) {
        VexaRecorder recorder(stdout);
        std::unique_ptr<VexaEngine> engine(static_cast<VexaEngine*>(CreateVexaEngine()));
        if (!BindDeclarations(*engine, recorder, path, named.second)) return exit_usage;
    }
    int status = 0;
    for (const std::string& path : scripts) {
        if (scripts.size() > 1) {
            std::fflush(stderr);
            std::printf("%s:\n", path.c_str());
            std::fflush(stdout);
        }
        status = std::max(status, CheckScript(decls, max_commands, path));
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    qel::SetLogInterface(&qel::GetConsoleLog());
    std::string decls;
    std::vector<std::string> scripts;
    int64_t max_commands = default_max_commands;
    bool usable = true;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--decls" && i + 1 < argc && decls.empty()) {
            decls = argv[++i];
        } else if (argument == "--max-commands" && i + 1 < argc) {
            const std::string_view number = argv[++i];
            const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), max_commands);
            usable = usable && error == std::errc() && end == number.data() + number.size() && max_commands > 0;
        } else if (argument.starts_with("-")) {
            usable = false;
        } else {
            scripts.push_back(argument);
        }
    }
    if (!usable || scripts.empty()) {
        std::fprintf(stderr, "usage: vexa --decls FILE [--max-commands N] SCRIPT...   (each script is checked alone, "
                             "main runs for at most N commands, 100000 unless given)\n");
        return exit_usage;
    }
    // Without the commands a script calls every call would be noted as unknown.
    if (decls.empty()) {
        std::fprintf(stderr,
                     "vexa: no declarations: a story script is checked against the story's commands, which the "
                     "build writes into story.decls beside vexa:\n"
                     "    vexa --decls build/bin/story.decls SCRIPT...\n");
        return exit_usage;
    }
    int status = CheckScripts(decls, max_commands, scripts);
    qel::SetLogInterface(nullptr);
    return status;
}

// The script runner as a user runs it: declarations and scripts written to files, the tool run
// from the build, its output lines and its exit status checked.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/ProgramEnd.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// How the tool ended (compared with a status, a mismatch shows its standard error), with the lines
// of its standard output.
struct Result : kestrin_test::ProgramEnd {
    std::vector<std::string> out;
};

class VexaTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* bin = std::getenv("KESTRIN_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        tool = fs::path(bin) / "vexa";
    }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    static std::string Read(const fs::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // Runs the tool with `arguments` (already quoted where needed).
    Result Run(const std::string& arguments)
    {
        fs::path out = folder / "out";
        std::string command = "\"" + tool.string() + "\" " + arguments + " >\"" + out.string() + "\"";
        Result result;
        static_cast<kestrin_test::ProgramEnd&>(result) = kestrin_test::RunShell(command, folder / "err");
        std::string text = Read(out);
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            result.out.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return result;
    }

    // Runs `script` (UTF-8) against `decls`.
    Result RunScript(const std::string& decls, const std::string& script)
    {
        return Run("--decls \"" + Write("decls.txt", decls) + "\" \"" +
                   Write("main.vx", script) + "\"");
    }

    fs::path tool;
    kestrin_test::TempFolder temp;  // a folder of its own, so that suites may run side by side
    const fs::path& folder = temp.Path();
};

using Lines = std::vector<std::string>;

const char* const decls =
    "// the host side of the scripts below\n"
    "void Show(int, uint, float, bool)\r\n"
    "void MES(string text)\n"
    "\n"
    "int Count() = -3\n"
    "uint Flag = 0x10\n"
    "bool Ready() = true\n";

TEST_F(VexaTool, PrintsEveryHostCallWithItsArguments)
{
    Result result = RunScript(decls,
        "func main() {\n"
        "  Show(-7, 4294967295, 0.1f, 1);\n"
        "  Show(0, 1, 3.0f, 0);\n"
        "  Show(2147483647, 0, 16777217.0f, 5);\n"
        "  MES(\"say \\\"hi\\\" \\\\ bye\");\n"
        "  MES(\"\xE4\xBD\xA0\xE5\xA5\xBD\");\n"
        "  MES(\"\");\n"
        "}\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(result.out, (Lines{
        "Show(-7, 4294967295, 0.1, true)",
        "Show(0, 1, 3, false)",
        "Show(2147483647, 0, 16777216, true)",
        "MES(\"say \\\"hi\\\" \\\\ bye\")",
        "MES(\"\xE4\xBD\xA0\xE5\xA5\xBD\")",
        "MES(\"\")",
    }));
    EXPECT_EQ(result.errors, "");
}

TEST_F(VexaTool, AnswersAndVariablesSteerTheScript)
{
    // Count() answers -3, Flag holds 16, Ready() answers true; an undeclared answer is 0.
    Result result = RunScript(decls + std::string("int Zero()\n"),
        "func main() {\n"
        "  if (Count() == -3) { MES(\"count\"); } else { MES(\"wrong count\"); }\n"
        "  if (Flag == 16) { MES(\"flag\"); }\n"
        "  if (Ready() == true) { MES(\"ready\"); }\n"
        "  if (Zero() == 0) { MES(\"zero\"); }\n"
        "}\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(result.out, (Lines{"Count()", "MES(\"count\")", "MES(\"flag\")", "Ready()",
                                 "MES(\"ready\")", "Zero()", "MES(\"zero\")"}));
}

// Each script is checked alone, as the game compiles each story script into an engine of its own:
// two scripts that both define main are no conflict, and a function of one is unknown to another.
TEST_F(VexaTool, ChecksEachScriptAloneInEitherEncoding)
{
    // The first file in UTF-16LE with its byte-order mark, the others in UTF-8.
    std::u16string first = u"func Greet() { MES(\"\u00FCber\"); } func main() { Greet(); }";
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : first) {
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    std::string greet = Write("greet.vx", bytes);
    std::string main = Write("main.vx", "func main() { MES(\"done\"); }");
    std::string other = Write("other.vx", "func main() {\n\tGreet();\n}");
    std::string decl_file = Write("decls.txt", decls);
    Result result = Run("--decls \"" + decl_file + "\" \"" + greet + "\" \"" + main + "\" \"" + other + "\"");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(result.out, (Lines{greet + ":", "MES(\"\xC3\xBC" "ber\")", main + ":", "MES(\"done\")", other + ":"}));
    EXPECT_NE(result.errors.find(other + ":2: Greet: no command of that name"), std::string::npos) << result.errors;
    EXPECT_EQ(result.errors.find("main.vx:"), std::string::npos) << result.errors;
    EXPECT_EQ(result.errors.find("greet.vx:"), std::string::npos) << result.errors;
}

TEST_F(VexaTool, FailuresGiveTheirStatusAndLogLines)
{
    struct Case {
        const char* what;
        std::string decls;
        std::string script;
        int status;
        Lines out;
        std::string err;  // a part of standard error
    };
    const Case cases[] = {
        {"compile failure", decls, "func main() { if (Flag) { MES(\"x\"); } }", 1, {},
         "if\xE8\xA7\xA3\xE6\x9E\x90\xE9\x94\x99\xE8\xAF\xAF\n"},  // "if解析错误"
        {"no main", decls, "func other() { MES(\"x\"); }", 1, {},
         "\xE6\xB2\xA1\xE6\x9C\x89\xE6\x89\xBE\xE5\x88\xB0\xE8\xB5\xB7\xE5\xA7\x8B"
         "\xE5\x87\xBD\xE6\x95\xB0<main>\nvexa: "},  // "没有找到起始函数<main>"
        {"failed jump", decls, "func main() { MES(\"before\"); goto Nowhere; MES(\"after\"); }",
         1, {"MES(\"before\")"}, "<main><1>\n"},
        {"failed jump in a function main calls", decls,
         "func Route()\n{\n\tgoto Nowhere;\n}\nfunc main()\n{\n\tMES(\"before\");\n\tRoute();\n}", 1,
         {"MES(\"before\")"}, "main.vx:3: running main failed, in the function Route (the game ends the story here)\n"},
        {"value that is no number", "int Count() = many\n", "func main() {}", 2, {},
         "decls.txt:1:"},
        {"value out of range", "int8 Small = 300\n", "func main() {}", 2, {}, "decls.txt:1:"},
        {"text after a declaration", "void F() int\n", "func main() {}", 2, {}, "decls.txt:1:"},
        {"duplicate binding", "void F()\nvoid F(int)\n", "func main() {}", 2, {},
         "decls.txt:2:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result result = RunScript(c.decls, c.script);
        EXPECT_EQ(result, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_NE(result.errors.find(c.err), std::string::npos) << result.errors;
    }
}

// A story script checked against the declarations the build writes from the game's bindings: each
// thing a compile leaves out is a line naming the script and the line, and the status is 1; main
// runs as in the game, also when parts were left out, but not after a compile that failed.
TEST_F(VexaTool, ChecksStoryScriptsAgainstTheShippedDeclarations)
{
    const std::string story = (tool.parent_path() / "story.decls").string();
    struct Case {
        const char* what;
        std::string script;
        int status;
        std::vector<std::string> err;  // parts of standard error, in order
        Lines out;
    };
    const Case cases[] = {
        {"whole", "func main()\n{\n\tMES(\"a\");\n\tif (RGET(\"FL_A\") >= 1) {\n\t\tMES(\"b\");\n\t}\n"
                  "\tEXT_GOTO(\"MAIN01\");\n}\n", 0, {}, {"MES(\"a\")", "RGET(\"FL_A\")", "EXT_GOTO(\"MAIN01\")"}},
        {"unbraced call of a script function",
         "func Route()\n{\n\tMES(\"route\");\n}\nfunc main()\n{\n\tif (RGET(\"A\") == 0) Route();\n\telse Route();\n"
         "\tMES(\"after\");\n}\n", 0, {}, {"RGET(\"A\")", "MES(\"route\")", "MES(\"after\")"}},
        {"typo", "func main()\n{\n\tMES(\"a\");\n\tMSE(\"b\");\n}\n", 1,
         {"main.vx:4: MSE: no command of that name", "the call is left out",
          "main.vx: compiled with parts left out"}, {"MES(\"a\")"}},
        {"closing quote", "func main()\n{\n\tMES(\"a);\n\tMES(\"b\");\n\tMES(\"c\");\n}\n", 1,
         {"main.vx:3: a string without its closing quote",
          "main.vx:3: MES: a string of its arguments has no closing quote: the call is left out, and with it the "
          "text up to the \")\" on line 4"}, {"MES(\"c\")"}},
        {"if without its )", "func main()\n{\n\tif (RGET(\"FL_A\") >= 1 {\n\t\tMES(\"a\");\n\t}\n\tMES(\"b\");\n}\n",
         1, {"main.vx:3: no \")\" closes the if's condition: the text after its comparison up to the next \")\" (line 4) "
             "is read into it and left out",
             "main.vx:5: a body without braces is one statement"}, {"RGET(\"FL_A\")"}},
        {"if without its ) that closes main early",
         "func main()\n{\n\tif (RGET(\"A\") == 1 {\n\t\tMES(\"a\");\n\t} else {\n\t\tMES(\"b\");\n\t}\n\tMES(\"c\");\n}\n",
         1, {"main.vx:8: \"MES\" starts no function: compiling stops here and the rest of the file is not read "
             "(the function main ends on line 7, before it)",
             "main.vx: compiled with parts left out: main ran without them"}, {"RGET(\"A\")"}},
        {"call without its )", "func main()\n{\n\tMES(\"a\";\n\tMES(\"b\");\n\tMES(\"c\");\n}\n", 1,
         {"main.vx:3: MES: no \")\" closes the call: the text after its arguments up to the next \")\" (line 4) is "
          "read into it and left out",
          "main.vx: compiled with parts left out"}, {"MES(\"a\")", "MES(\"c\")"}},
        {"wait without its )", "func main()\n{\n\tWAIT(100;\n\tMES(\"b\");\n\tMES(\"c\");\n}\n", 1,
         {"main.vx:3: WAIT: no \")\" closes the call"}, {"WAIT(100)", "MES(\"c\")"}},
        {"call without its ) and ;", "func main()\n{\n\tMES(\"a\"\n\tMES(\"b\");\n\tMES(\"c\");\n}\n", 1,
         {"main.vx:3: MES: no \")\" closes the call"}, {"MES(\"a\")", "MES(\"c\")"}},
        {"script call without its )", "func Route()\n{\n\tMES(\"r\");\n}\nfunc main()\n{\n\tRoute(\n\tMES(\"after\");\n}\n",
         1, {"main.vx:7: Route: no \")\" closes the call's \"(\": what follows compiles as the next statement"},
         {"MES(\"r\")", "MES(\"after\")"}},
        {"no main after a stray word", "MES(\"a\");\nfunc main()\n{\n}\n", 1,
         {"main.vx:1: \"MES\" starts no function", "main.vx: it has no function main: nothing runs"}, {}},
        {"a loop that never ends", "func main()\n{\nAgain:\n\tMES(\"a\");\n\tgoto Again;\n}\n", 1,
         {"main.vx:4: stopped after 100000 commands, in the function main: main did not come to its end"},
         Lines(50000, "MES(\"a\")")},
        {"a jump to itself", "func main()\n{\nL1: goto L1;\n}\n", 1,
         {"main.vx:3: stopped after 100000 commands, in the function main"}, {}},
        {"arguments to a script function", "func Route()\n{\n}\nfunc main()\n{\n\tRoute(1);\n\tMES(\"a\");\n}\n", 1,
         {"main.vx:6: Route: a function of the script takes no arguments: the words after its \"(\" are passed over"},
         {"MES(\"a\")"}},
        {"missing }", "func main()\n{\n\tif (RGET(\"FL_A\") >= 1) {\n\t\tMES(\"a\");\n\tMES(\"b\");\n}\n", 1,
         {"main.vx:1: the function main: the text ends before the \"}\" that closes its body",
          "main.vx: compiling failed"}, {}},
        {"quotes lost around a text", "func main()\n{\n\tMES(\xE4\xB8\x89\xE3\x80\x82);\n\tMES(\"b\");\n}\n", 1,
         {"main.vx:3: \"\xE4\xB8\x89\" (U+4E09) is no part of the language",
          "main.vx:3: \"\xE3\x80\x82\" (U+3002) is no part of the language",
          "main.vx:3: MES: the arguments do not fit \"void MES(string)\": the call is left out",
          "main.vx: compiled with parts left out: main ran without them"}, {"MES(\"b\")"}},
        {"more arguments than declared", "func main()\n{\n\tMES(\"a\", 3);\n}\n", 1,
         {"main.vx:3: MES: more arguments than \"void MES(string)\" takes: those after its parameters are passed "
          "over, and the call runs without them"}, {"MES(\"a\")"}},
        {"a call given to a script function", "func Route()\n{\n\tMES(\"r\");\n}\nfunc main()\n{\n\tRoute(MES(\"a\"));\n}\n",
         1, {"main.vx:7: Route: a function of the script takes no arguments: what stands between its parentheses (up "
             "to the \")\" on line 7) is not given to it but read as the statements after the call"},
         {"MES(\"r\")", "MES(\"a\")"}},
        {"missing } after a note", "func main()\n{\n\tMSE(\"a\");\n\tif (RGET(\"FL_A\") >= 1) {\n\t\tMES(\"a\");\n}\n", 1,
         {"main.vx:3: MSE: no command of that name",
          "main.vx:1: the function main: the text ends before the \"}\" that closes its body",
          "main.vx: compiling failed"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result result = Run("--decls \"" + story + "\" \"" + Write("main.vx", c.script) + "\"");
        EXPECT_EQ(result, c.status);
        size_t at = 0;
        for (const std::string& part : c.err) {
            at = result.errors.find(part, at);
            EXPECT_NE(at, std::string::npos) << part << "\n" << result.errors;
            if (at == std::string::npos) break;
        }
        if (c.status == 0) {
            EXPECT_EQ(result.errors, "");
        }
        // A line of its own that is true: nothing ran without a main, and a run was never both.
        if (result.errors.find("nothing runs") != std::string::npos) {
            EXPECT_EQ(result.errors.find("main ran"), std::string::npos) << result.errors;
        }
        EXPECT_EQ(result.out, c.out);
    }
}

// Every goto's label is looked for in its function when the script compiles, also on a branch the
// run does not take: the line of the goto, and status 1, though nothing was left out and main ran
// to its end.
TEST_F(VexaTool, NamesAGotoWithoutItsLabelWithoutTakingIt)
{
    const std::string story = (tool.parent_path() / "story.decls").string();
    const std::string script = Write("main.vx",
        "func Route()\n{\n\tgoto Done;\nDone:\n}\nfunc main()\n{\n\tif (RGET(\"FL_A\") == 1) {\n"
        "\t\tgoto Later;\n\t} else {\n\t\tMES(\"a\");\n\t}\n\tGameEnd();\nlater:\n}\n");
    Result result = Run("--decls \"" + story + "\" \"" + script + "\"");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(result.out, (Lines{"RGET(\"FL_A\")", "MES(\"a\")", "GameEnd()"}));
    EXPECT_EQ(result.errors, "vexa: " + script + ":9: goto Later: the function main has no label Later: the jump fails "
                          "when it runs, and the story ends there\n");
}

// The bound of a run can be set; each script of a check is bounded on its own.
TEST_F(VexaTool, BoundsTheRunOfMain)
{
    const std::string story = (tool.parent_path() / "story.decls").string();
    const std::string loop = Write("loop.vx", "func main()\n{\nAgain:\n\tMES(\"a\");\n\tgoto Again;\n}\n");
    const std::string whole = Write("whole.vx", "func main()\n{\n\tMES(\"a\");\n\tMES(\"b\");\n}\n");
    Result result = Run("--decls \"" + story + "\" --max-commands 5 \"" + loop + "\" \"" + whole + "\"");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(result.out, (Lines{loop + ":", "MES(\"a\")", "MES(\"a\")", "MES(\"a\")", whole + ":", "MES(\"a\")",
                                 "MES(\"b\")"}));
    EXPECT_NE(result.errors.find(loop + ":5: stopped after 5 commands"), std::string::npos) << result.errors;
    EXPECT_EQ(result.errors.find(whole), std::string::npos) << result.errors;
    for (const char* bad : {"0", "-1", "many", "5x"})
        EXPECT_EQ(Run("--decls \"" + story + "\" --max-commands " + bad + " \"" + whole + "\""), 2) << bad;
}

// A "[NAME]" line begins the declarations of the script of that file name (any case), which runs
// with those alone; every other script with those before the first such line.
TEST_F(VexaTool, PicksTheDeclarationsByTheScriptsName)
{
    const std::string decl_file = Write("decls.txt", "void MES(string)\n[Table.CPP]\nvoid Row(string,int)\n");
    const std::string table = Write("table.cpp", "func main() { Row(\"a\", 1); }");
    const std::string story = Write("story.vx", "func main() { MES(\"a\"); }");
    const std::string mixed = Write("TABLE.CPP", "func main()\n{\n\tMES(\"a\");\n}\n");
    Result result = Run("--decls \"" + decl_file + "\" \"" + table + "\" \"" + story + "\"");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(result.out, (Lines{table + ":", "Row(\"a\", 1)", story + ":", "MES(\"a\")"}));
    Result story_command = Run("--decls \"" + decl_file + "\" \"" + mixed + "\"");
    EXPECT_EQ(story_command, 1);
    EXPECT_NE(story_command.errors.find("TABLE.CPP:3: MES: no command of that name"), std::string::npos)
        << story_command.errors;
    // Under another name (a copy, the build's template of a data script) a script is checked
    // against the story's commands: the tool says whose commands it calls.
    const std::string renamed = Write("Table.CPP.in", "func main()\n{\n\tRow(\"a\", 1);\n}\n");
    Result template_of = Run("--decls \"" + decl_file + "\" \"" + renamed + "\"");
    EXPECT_EQ(template_of, 1);
    EXPECT_NE(template_of.errors.find(renamed + ":3: Row: no command of that name"), std::string::npos)
        << template_of.errors;
    EXPECT_NE(template_of.errors.find(renamed + ": Row is a command of the data script Table.CPP: a script is checked "
                                             "against them only under that file name (this one was checked against "
                                             "the story's commands)\n"),
              std::string::npos)
        << template_of.errors;
    EXPECT_EQ(story_command.errors.find("of the data script"), std::string::npos) << story_command.errors;
    // A declaration of a named set that cannot be bound stops before any script.
    EXPECT_EQ(Run("--decls \"" + Write("bad.txt", "void MES(string)\n[T.CPP]\nvoid F(\n") + "\" \"" + story + "\""),
              2);
}

// Every script of the sample, the story's and the data scripts, checks whole against the shipped
// declarations with the documents' one command, each with the commands the game gives it; the
// music table is made from Music.CPP.in by the build, its lengths filled in here.
TEST_F(VexaTool, TheSampleScriptsCheckWhole)
{
    const char* source = std::getenv("KESTRIN_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string story = (tool.parent_path() / "story.decls").string();
    const fs::path scripts = fs::path(source) / "sample" / "Local" / "Script";
    std::string arguments = "--decls \"" + story + "\"";
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(scripts)) {
        if (entry.path().extension() != ".CPP") continue;
        arguments += " \"" + entry.path().string() + "\"";
        ++count;
    }
    std::string music = Read(scripts / "Music.CPP.in");
    for (size_t at; (at = music.find("${length ")) != std::string::npos;)
        music.replace(at, music.find('}', at) + 1 - at, "2, 5");
    arguments += " \"" + Write("Music.CPP", music) + "\"";
    EXPECT_GE(count, 11u);
    Result result = Run(arguments);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_NE(std::find(result.out.begin(), result.out.end(), "SetCharacter(\"MI\", \"\xE6\x9E\x97\xE7\xBE\x8E\xE7\xBB\xAA\", 2)"),
              result.out.end());
    // The music table's source as it stands has another name than the table: the tool says whose
    // commands it calls.
    const std::string music_in = (scripts / "Music.CPP.in").string();
    Result template_of = Run("--decls \"" + story + "\" \"" + music_in + "\"");
    EXPECT_EQ(template_of, 1);
    EXPECT_NE(template_of.errors.find(music_in + ": SetMusic is a command of the data script Music.CPP: "),
              std::string::npos)
        << template_of.errors;
}

// The set-up the README starts with builds the declarations the documents' check reads.
TEST_F(VexaTool, TheSetUpBuildsTheDeclarationsWithTheTool)
{
    const char* source = std::getenv("KESTRIN_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream play(fs::path(source) / "scripts" / "play");
    std::string line, targets;
    while (std::getline(play, line))
        if (line.starts_with("cmake --build build --target ")) targets = line + " ";
    EXPECT_NE(targets.find(" vexa "), std::string::npos) << targets;
    EXPECT_NE(targets.find(" story_decls "), std::string::npos) << targets;
}

TEST_F(VexaTool, UsageAndUnreadableFilesGiveStatusTwo)
{
    EXPECT_EQ(Run(""), 2);
    EXPECT_EQ(Run("--decls"), 2);
    EXPECT_EQ(Run("--bogus \"" + Write("main.vx", "func main() {}") + "\""), 2);
    // Without declarations every command would be unknown: the tool says how to check instead.
    Result no_decls_given = Run("\"" + Write("main.vx", "func main() { MES(\"a\"); }") + "\"");
    EXPECT_EQ(no_decls_given, 2);
    EXPECT_EQ(no_decls_given.out, Lines{});
    EXPECT_NE(no_decls_given.errors.find("vexa --decls build/bin/story.decls SCRIPT"), std::string::npos)
        << no_decls_given.errors;
    Result missing = Run("--decls \"" + Write("decls.txt", decls) + "\" \"" + (folder / "missing.vx").string() + "\"");
    EXPECT_EQ(missing, 2);
    EXPECT_NE(missing.errors.find("missing.vx: cannot be read"), std::string::npos);
    // Text in another code page (Latin-1 here) is refused as the converter of the game's texts
    // refuses it, not checked with its characters replaced.
    Result latin = Run("--decls \"" + Write("decls.txt", decls) + "\" \"" +
                       Write("latin.vx", "func main() { MES(\"caf\xE9\"); }") + "\"");
    EXPECT_EQ(latin, 2);
    EXPECT_EQ(latin.out, Lines{});
    EXPECT_NE(latin.errors.find("latin.vx: not UTF-8 text, nor UTF-16LE with a byte-order mark"), std::string::npos)
        << latin.errors;
    Result no_decls = Run("--decls \"" + (folder / "missing.txt").string() + "\" \"" +
                          Write("main.vx", "func main() {}") + "\"");
    EXPECT_EQ(no_decls, 2);
    EXPECT_NE(no_decls.errors.find("missing.txt"), std::string::npos) << no_decls.errors;
}

} // namespace

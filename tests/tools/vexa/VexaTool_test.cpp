// The script runner as a user runs it: declarations and scripts written to files, the tool run
// from the build, its output lines and its exit status checked.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::vector<std::string> out;  // lines of standard output
    std::string err;               // standard error as it stands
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
        fs::path out = folder / "out", err = folder / "err", status = folder / "status";
        std::string command = "\"" + tool.string() + "\" " + arguments + " >\"" + out.string() +
                              "\" 2>\"" + err.string() + "\"; echo $? >\"" + status.string() + "\"";
        std::system(command.c_str());
        Result result;
        result.status = std::atoi(Read(status).c_str());
        std::string text = Read(out);
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            result.out.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        result.err = Read(err);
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
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, (Lines{
        "Show(-7, 4294967295, 0.1, true)",
        "Show(0, 1, 3, false)",
        "Show(2147483647, 0, 16777216, true)",
        "MES(\"say \\\"hi\\\" \\\\ bye\")",
        "MES(\"\xE4\xBD\xA0\xE5\xA5\xBD\")",
        "MES(\"\")",
    }));
    EXPECT_EQ(result.err, "");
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
    EXPECT_EQ(result.status, 0) << result.err;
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
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, (Lines{greet + ":", "MES(\"\xC3\xBC" "ber\")", main + ":", "MES(\"done\")", other + ":"}));
    EXPECT_NE(result.err.find(other + ":2: Greet: no command of that name"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("main.vx:"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("greet.vx:"), std::string::npos) << result.err;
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
         "\xE5\x87\xBD\xE6\x95\xB0<main>\n"},  // "没有找到起始函数<main>"
        {"failed jump", decls, "func main() { MES(\"before\"); goto Nowhere; MES(\"after\"); }",
         1, {"MES(\"before\")"}, "<main><1>\n"},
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
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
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
         1, {"main.vx:3: the if's condition is one comparison: what follows it up to the next \")\" (line 4) is passed over",
             "main.vx:5: a body without braces is one statement"}, {"RGET(\"FL_A\")"}},
        {"arguments to a script function", "func Route()\n{\n}\nfunc main()\n{\n\tRoute(1);\n\tMES(\"a\");\n}\n", 1,
         {"main.vx:6: Route: a function of the script takes no arguments: the words after its \"(\" are passed over"},
         {"MES(\"a\")"}},
        {"missing }", "func main()\n{\n\tif (RGET(\"FL_A\") >= 1) {\n\t\tMES(\"a\");\n\tMES(\"b\");\n}\n", 1,
         {"main.vx:1: the function main: the text ends before the \"}\" that closes its body",
          "main.vx: compiling failed"}, {}},
        {"missing } after a note", "func main()\n{\n\tMSE(\"a\");\n\tif (RGET(\"FL_A\") >= 1) {\n\t\tMES(\"a\");\n}\n", 1,
         {"main.vx:3: MSE: no command of that name",
          "main.vx:1: the function main: the text ends before the \"}\" that closes its body",
          "main.vx: compiling failed"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result result = Run("--decls \"" + story + "\" \"" + Write("main.vx", c.script) + "\"");
        EXPECT_EQ(result.status, c.status) << result.err;
        size_t at = 0;
        for (const std::string& part : c.err) {
            at = result.err.find(part, at);
            EXPECT_NE(at, std::string::npos) << part << "\n" << result.err;
            if (at == std::string::npos) break;
        }
        if (c.status == 0) EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, c.out);
    }
}

// The sample's story scripts check whole against the shipped declarations.
TEST_F(VexaTool, TheSampleStoryScriptsCheckWhole)
{
    const char* source = std::getenv("KESTRIN_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string story = (tool.parent_path() / "story.decls").string();
    for (const char* name : {"MAIN00.CPP", "MAIN01.CPP", "MAIN02.CPP", "SUB00.CPP", "ShortCutGoto.CPP"}) {
        SCOPED_TRACE(name);
        const fs::path script = fs::path(source) / "sample" / "Local" / "Script" / name;
        Result result = Run("--decls \"" + story + "\" \"" + script.string() + "\"");
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
    }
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
    EXPECT_EQ(Run("").status, 2);
    EXPECT_EQ(Run("--decls").status, 2);
    EXPECT_EQ(Run("--bogus \"" + Write("main.vx", "func main() {}") + "\"").status, 2);
    // Without declarations every command would be unknown: the tool says how to check instead.
    Result no_decls_given = Run("\"" + Write("main.vx", "func main() { MES(\"a\"); }") + "\"");
    EXPECT_EQ(no_decls_given.status, 2);
    EXPECT_EQ(no_decls_given.out, Lines{});
    EXPECT_NE(no_decls_given.err.find("vexa --decls build/bin/story.decls SCRIPT"), std::string::npos)
        << no_decls_given.err;
    Result missing = Run("--decls \"" + Write("decls.txt", decls) + "\" \"" + (folder / "missing.vx").string() + "\"");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("missing.vx: cannot be read"), std::string::npos);
    Result no_decls = Run("--decls \"" + (folder / "missing.txt").string() + "\" \"" +
                          Write("main.vx", "func main() {}") + "\"");
    EXPECT_EQ(no_decls.status, 2);
    EXPECT_NE(no_decls.err.find("missing.txt"), std::string::npos) << no_decls.err;
}

} // namespace

/*
 * Runs the built vexa tool inside a temporary folder on a declarations file and scripts, then
 * checks the host calls it prints and whether it exits with zero. RunVexa builds one shell command
 * that first changes into the folder, so relative names in the arguments resolve there. It sends
 * standard output and standard error to files and reads the output file back. One test checks that
 * calls from a UTF-16 script and a UTF-8 script both print and that declared answers steer the
 * ifs. The other checks for a non-zero exit on compile, run, missing-file and usage failures.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/TempFolder.h"

namespace {

// Runs the vexa tool in the folder; gives the exit status (0 or not) and standard output.
int RunVexa(const kestrin_test::TempFolder& folder, const std::string& arguments, std::string& output)
{
    const char* bin = std::getenv("KESTRIN_BIN_DIR");
    std::string tool = std::string(bin != nullptr ? bin : ".") + "/vexa";
    std::string out = (folder.Path() / "out.txt").string();
    std::string err = (folder.Path() / "err.txt").string();
    // Paths and the tool are wrapped in single quotes for the shell; the arguments are passed
    // unquoted.
    std::string command = "cd '" + folder.Path().string() + "' && '" + tool + "' " + arguments +
                          " >'" + out + "' 2>'" + err + "'";
    // std::system gives the shell's raw status, not the exit code itself, which is why the tests
    // compare it with zero only.
    int status = std::system(command.c_str());
    std::ifstream file(out, std::ios::binary);
    // The output file is read even after a failed run, so the calls made before a failure can be
    // checked.
    output.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return status;
}

// UTF-16LE with a byte-order mark, from ASCII text.
std::string Utf16(const std::string& text)
{
    std::string bytes = "\xFF\xFE";
    // The braces choose the initializer-list constructor, which appends c and then a zero byte.
    // This is right for ASCII only, since a byte of a multibyte character would become a wrong
    // unit.
    for (char c : text) bytes += std::string{c, '\0'};
    return bytes;
}

TEST(VexaRunner, PrintsEveryHostCall)
{
    kestrin_test::TempFolder folder;
    // The lines end both in CRLF and in LF and include a blank one. MUS_STA answers 7 and X holds
    // 3.
    folder.WriteFile("decls.txt", "void Show(int, string)\r\n\r\nvoid Fade(float,bool,uint)\n"
                                  "uint MUS_STA(string) = 7\nint X = 3\n");
    folder.WriteFile("lib.vxs", Utf16("func sub() { Fade(0.1, true, 4000000000); }"));
    folder.WriteFile("main.vxs", "func main() {\n  Show(-3, \"a\\\"b\\\\c 中\");\n"
                                 "  if (MUS_STA(\"bgm\") == 7) { sub(); }\n"
                                 "  if (X > 5) { Show(0, \"\"); } Fade(2, 0, 1);\n}\n");
    std::string output;
    EXPECT_EQ(RunVexa(folder, "--decls decls.txt lib.vxs main.vxs", output), 0);
    // X is 3, so Show(0, "") is never reached. The 0 passed for Fade's bool prints as false.
    EXPECT_EQ(output, "Show(-3, \"a\\\"b\\\\c 中\")\n"
                      "MUS_STA(\"bgm\")\n"
                      "Fade(0.1, true, 4000000000)\n"
                      "Fade(2, false, 1)\n");
}

TEST(VexaRunner, FailsWhenCompilingOrRunningFails)
{
    kestrin_test::TempFolder folder;
    folder.WriteFile("decls.txt", "void A()\n");
    // The label L appears twice, so this fails to compile. jump.vxs compiles, calls A(), then
    // fails at the goto while running.
    folder.WriteFile("twice.vxs", "func main() { L: L: A(); }");
    folder.WriteFile("jump.vxs", "func main() { A(); goto Nowhere; }");
    std::string output;
    EXPECT_NE(RunVexa(folder, "--decls decls.txt twice.vxs", output), 0);
    EXPECT_NE(RunVexa(folder, "--decls decls.txt jump.vxs", output), 0);
    // output holds only the latest run, jump.vxs, which printed A() before failing.
    EXPECT_EQ(output, "A()\n");
    EXPECT_NE(RunVexa(folder, "--decls missing.txt jump.vxs", output), 0);
    EXPECT_NE(RunVexa(folder, "", output), 0);
}

} // namespace

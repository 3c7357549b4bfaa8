#pragma once
// Runs a tool of the build's bin folder (KESTRIN_BIN_DIR) with arguments that the caller has
// quoted, in a temporary folder of the test's; keeps what it wrote on standard error.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "support/TempFolder.h"

namespace kestrin_test {

class ToolRunner {
public:
    explicit ToolRunner(const TempFolder& temp) : temp_(temp) {}

    // The tool's exit status (-1 when it did not exit normally). Standard output goes to the file
    // output of the temporary folder, or nowhere.
    int Run(const std::string& tool, const std::string& arguments, const std::string& output = {}) {
        const char* bin = std::getenv("KESTRIN_BIN_DIR");
        std::string err = (temp_.Path() / "tool-errors.txt").string();
        std::string command = "cd '" + temp_.Path().string() + "' && '" + std::string(bin != nullptr ? bin : ".") +
                              "/" + tool + "' " + arguments + " >" + (output.empty() ? "/dev/null" : Quoted(output)) +
                              " 2>'" + err + "'";
        int status = std::system(command.c_str());
        std::ifstream in(err);
        std::stringstream text;
        text << in.rdbuf();
        errors_ = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& Errors() const { return errors_; }
    // A path inside the temporary folder, quoted for the shell.
    std::string Quoted(const std::string& name) const { return "'" + (temp_.Path() / name).string() + "'"; }

private:
    const TempFolder& temp_;
    std::string errors_;
};

}  // namespace kestrin_test

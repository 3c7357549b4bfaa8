#pragma once
// Runs a tool of the build's bin folder (KESTRIN_BIN_DIR) with arguments that the caller has
// quoted, in a temporary folder of the test's; keeps what it wrote on standard error.
#include <cstdlib>
#include <string>

#include "support/ProgramEnd.h"
#include "support/TempFolder.h"

namespace kestrin_test {

class ToolRunner {
public:
    explicit ToolRunner(const TempFolder& temp) : temp_(temp) {}

    // How the tool ended. Standard output goes to the file output of the temporary folder, or
    // nowhere.
    ProgramEnd Run(const std::string& tool, const std::string& arguments, const std::string& output = {}) {
        std::string command = "cd '" + temp_.Path().string() + "' && " + Tool(tool) + " " + arguments + " >" +
                              (output.empty() ? "/dev/null" : Quoted(output));
        ProgramEnd end = RunShell(command, temp_.Path() / "tool-errors.txt");
        errors_ = end.errors;
        return end;
    }
    const std::string& Errors() const { return errors_; }
    // A path inside the temporary folder, quoted for the shell.
    std::string Quoted(const std::string& name) const { return "'" + (temp_.Path() / name).string() + "'"; }
    // The tool of the bin folder, quoted for the shell.
    static std::string Tool(const std::string& name) {
        const char* bin = std::getenv("KESTRIN_BIN_DIR");
        return "'" + std::string(bin != nullptr ? bin : ".") + "/" + name + "'";
    }

private:
    const TempFolder& temp_;
    std::string errors_;
};

}  // namespace kestrin_test

#pragma once
// How a program that a test ran ended: its exit status and what it wrote on standard error.
// A test compares it with the status it expects (EXPECT_EQ(end, 1)); when they differ the
// failure shows the status with the program's standard error, where the program's refusal, a
// sanitizer's report or the leak checker's own fault says why. Programs are run through RunShell,
// or started otherwise and their end taken with EndOf or EndWith.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

namespace kestrin_test {

struct ProgramEnd {
    int status = -1;     // the exit status; -1 when it did not exit (a signal, or never started)
    std::string errors;  // what it wrote on standard error
};

inline bool operator==(const ProgramEnd& end, int status) { return end.status == status; }

inline std::ostream& operator<<(std::ostream& out, const ProgramEnd& end) {
    out << "exit status " << end.status;
    return end.errors.empty() ? out << ", nothing on standard error" : out << ", standard error:\n" << end.errors;
}

// The exit status (or -1) with the standard error that the file holds.
inline ProgramEnd EndWith(int status, const std::filesystem::path& errors_file) {
    std::ifstream in(errors_file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return ProgramEnd{status, text.str()};
}

// The end that a status of wait() tells, with the standard error that the file holds.
inline ProgramEnd EndOf(int wait_status, const std::filesystem::path& errors_file) {
    return EndWith(WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1, errors_file);
}

// Runs a command of the shell, its standard error (of the whole command) to the file. A program
// that a signal ends is seen as the shell tells it: exit status 128 + the signal.
inline ProgramEnd RunShell(const std::string& command, const std::filesystem::path& errors_file) {
    const std::string whole = "{ " + command + "\n} 2>'" + errors_file.string() + "'";
    return EndOf(std::system(whole.c_str()), errors_file);
}

}  // namespace kestrin_test

// A write to a pipe whose reading end has gone fails and the process goes on, as the program's
// start asks; a program that the process starts afterwards gets the signal's default back. Each
// case runs in a child process, which the signal would end.
#include "engine/platform/BrokenPipes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace qel::platform {
namespace broken_pipes {

// How a child that ran body after the program's start ended: its exit code, or 128 + the signal
// that ended it.
int EndOfChild(bool (*body)()) {
    const pid_t child = fork();
    if (child == 0) {
        FailWritesToBrokenPipes();
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(BrokenPipes, AWriteWithoutAReaderFailsAndTheProcessGoesOn) {
    EXPECT_EQ(EndOfChild([] {
                  int ends[2];
                  if (pipe(ends) != 0) return false;
                  close(ends[0]);
                  const char byte = 1;
                  return write(ends[1], &byte, 1) == -1 && errno == EPIPE;
              }),
              0);
    // A shell that the process starts, and that sends itself the signal, ends by it.
    EXPECT_EQ(EndOfChild([] {
                  const int status = std::system("kill -PIPE $$");
                  return WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE;
              }),
              0);
}

}  // namespace broken_pipes
}  // namespace qel::platform

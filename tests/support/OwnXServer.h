#pragma once
// An X server of a test's own (Xvfb), on a display number it picks itself; stopped when asked or
// at the end. Stop returns once the server has ended, its connections closed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace kestrin_test {

class OwnXServer {
public:
    OwnXServer() {
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0) return;
        server_ = fork();
        if (server_ == 0) {
            close(pipe_ends[0]);
            const std::string fd = std::to_string(pipe_ends[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipe_ends[1]);
        // The server writes its display number once it takes connections.
        char digit = 0;
        while (read(pipe_ends[0], &digit, 1) == 1 && digit >= '0' && digit <= '9') display_ += digit;
        close(pipe_ends[0]);
    }
    ~OwnXServer() { Stop(); }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    void Stop() {
        if (server_ <= 0) return;
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
        server_ = -1;
    }
    // ":N", or empty when the server did not start.
    std::string Display() const { return display_.empty() ? "" : ":" + display_; }

private:
    pid_t server_ = -1;
    std::string display_;
};

}  // namespace kestrin_test

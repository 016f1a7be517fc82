#pragma once
// A private X display for the tests that open a window: starts Xvfb on a free
// display number (Xvfb picks it and writes it back through -displayfd), points
// DISPLAY at it for this process and stops it when the process ends. Each test
// process gets its own, so tests run in parallel without sharing a screen.
// Rendering then goes through Mesa's software driver, as on a machine without a GPU.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tempolane::test {

class VirtualDisplay {
  public:
    // The display of this process, started on first use; false when Xvfb
    // cannot be started (it is not installed, or it failed).
    static bool Ensure() {
        static VirtualDisplay display;
        return display.ok_;
    }

    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

  private:
    VirtualDisplay() { ok_ = Start(); }

    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x2048x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }

    pid_t pid_ = -1;
    bool ok_ = false;
};

}  // namespace tempolane::test

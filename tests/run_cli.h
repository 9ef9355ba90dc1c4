// Running build/packwright (PACKWRIGHT_BIN) from a test as a user would: in a
// scratch folder, through the shell, with its exit code and both streams.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "fixtures.h"

namespace fx {

struct RunResult {
    int code;
    std::string out, err;
};

inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs `line` through /bin/sh, as std::system does, and returns its wait
// status; but the child starts with every signal at its default and none
// blocked. A shell that ignores signals (`trap '' INT TERM`, nohup) passes
// that on through exec, and the program keeps an ignored signal ignored, so
// without this the interrupt tests would depend on how they were started.
inline int runWithDefaultSignals(const std::string& line) {
    const char* argv[] = {"sh", "-c", line.c_str(), nullptr};
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        struct sigaction dfl = {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        // SIGKILL and SIGSTOP, and the ones the C library keeps, just fail.
        for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execv("/bin/sh", const_cast<char* const*>(argv));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

// Runs a shell command line in `tmp`. Its output is caught beside the folder,
// not in it, so tests can compare the folder's contents before and after.
inline RunResult shell(const TempDir& tmp, const std::string& line) {
    const std::string out = tmp.path.string() + ".out", err = tmp.path.string() + ".err";
    std::string cmd = "cd " + quote(tmp.path.string()) + " && " + line + " >" + quote(out) + " 2>" +
                      quote(err) + " </dev/null";
    const int status = runWithDefaultSignals("bash -c " + quote(cmd));
    RunResult r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(out), readText(err)};
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

// `prefix` runs in the same shell first (ulimit, trap). A run that hangs is
// stopped after a minute and fails with code 124.
inline RunResult packwright(const TempDir& tmp, const std::string& args,
                            const std::string& prefix = "") {
    return shell(tmp, prefix + " timeout 60 " + PACKWRIGHT_BIN + " " + args);
}

inline bool contains(const std::string& hay, const std::string& needle) {
    return hay.find(needle) != std::string::npos;
}

// The outside decoders that check our WAV output. The project's setup installs
// them, so a missing one fails the test instead of skipping what it proves.
inline ::testing::AssertionResult haveDecoders(const TempDir& tmp) {
    for (const char* tool : {"sox", "ffprobe", "ffmpeg"})
        if (shell(tmp, std::string("command -v ") + tool).code != 0)
            return ::testing::AssertionFailure()
                   << tool << " is missing; scripts/setup.sh installs it";
    return ::testing::AssertionSuccess();
}

}  // namespace fx

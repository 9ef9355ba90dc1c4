// What every subcommand shares: where messages go, the quiet switch, and the
// progress line shown on long runs when stderr is a terminal.
#pragma once

#include <cstddef>
#include <string>

namespace pwcli {

// Exit codes: everything done, an input rejected or an operation failed, a
// usage error.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct Console {
    bool quiet = false;

    // A result, on stdout; -q silences it.
    void result(const std::string& line) const;
    // A problem with an input or an operation, on stderr, always shown.
    void error(const std::string& line) const;
    void warning(const std::string& line) const;
    // What was done to an input on the way, on stderr.
    void note(const std::string& line) const;
};

bool stderrIsTerminal();

// "verb 123/2000" redrawn in place on stderr, only when it is a terminal and
// not quiet; cleared when the work ends.
class Progress {
public:
    Progress(const Console& console, std::string verb);
    ~Progress();
    void operator()(size_t done, size_t total);

private:
    bool enabled_;
    bool drawn_ = false;
    size_t lastShown_ = 0;
    std::string verb_;
};

}  // namespace pwcli

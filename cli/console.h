// What every subcommand shares: where messages go, the quiet switch, and the
// progress line shown on long runs when stderr is a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "text.h"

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

// "1 entry", "2 entries": a count with its noun in the number it takes.
using pw::counted;

bool stderrIsTerminal();

// True while a progress line is drawn without its line end; safe to read
// from a signal handler, which ends the line before its message.
bool progressLineOpen();

// "door.wav: 42% (5,400 of 12,914 blocks)" redrawn in place on stderr, only
// when it is a terminal and not quiet; cleared when the work ends. `what`
// names the file (or the work), `unit` what is counted.
class Progress {
public:
    Progress(const Console& console, std::string what, std::string unit);
    ~Progress();
    void operator()(size_t done, size_t total);

private:
    bool enabled_;
    bool drawn_ = false;
    size_t lastShown_ = 0;
    size_t width_ = 0;  // of the longest line drawn, to clear it
    std::string what_, unit_;
};

// 12914 as "12,914".
std::string withThousands(uint64_t n);

}  // namespace pwcli

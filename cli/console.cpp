#include "console.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <utility>

#include "printable.h"

#if defined(_WIN32)
#include <io.h>
#define PW_ISATTY _isatty
#define PW_FILENO _fileno
#else
#include <unistd.h>
#define PW_ISATTY isatty
#define PW_FILENO fileno
#endif

namespace pwcli {

namespace {
volatile std::sig_atomic_t progressOpen = 0;
}  // namespace

bool progressLineOpen() { return progressOpen != 0; }

// Lines carry names and text from files; whatever a terminal would act on is
// shown escaped. Callers escape line breaks inside names themselves.
void Console::result(const std::string& line) const {
    if (!quiet) std::printf("%s\n", pw::printable(line, true).c_str());
}

void Console::error(const std::string& line) const {
    std::fflush(stdout);
    std::fprintf(stderr, "packwright: %s\n", pw::printable(line, true).c_str());
}

void Console::warning(const std::string& line) const {
    std::fflush(stdout);
    std::fprintf(stderr, "packwright: warning: %s\n", pw::printable(line, true).c_str());
}

void Console::note(const std::string& line) const {
    std::fflush(stdout);
    std::fprintf(stderr, "packwright: %s\n", line.c_str());
}

bool stderrIsTerminal() { return PW_ISATTY(PW_FILENO(stderr)) != 0; }

std::string withThousands(uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

Progress::Progress(const Console& console, std::string what, std::string unit)
    : enabled_(!console.quiet && stderrIsTerminal()),
      what_(pw::printable(what)),
      unit_(std::move(unit)) {}

Progress::~Progress() {
    if (drawn_) std::fprintf(stderr, "\r%*s\r", static_cast<int>(width_), "");
    progressOpen = 0;
}

void Progress::operator()(size_t done, size_t total) {
    if (!enabled_ || total == 0) return;
    // Redraw at most about two hundred times per run.
    size_t step = total / 200 + 1;
    if (done != total && done - lastShown_ < step && drawn_) return;
    lastShown_ = done;
    drawn_ = true;
    progressOpen = 1;
    const std::string line = what_ + ": " + std::to_string(done * 100 / total) + "% (" +
                             withThousands(done) + " of " + withThousands(total) + " " + unit_ +
                             ")";
    // Padded to the longest line so far, so a shorter one leaves no tail.
    width_ = std::max(width_, line.size());
    std::fprintf(stderr, "\r%-*s", static_cast<int>(width_), line.c_str());
    std::fflush(stderr);
}

}  // namespace pwcli

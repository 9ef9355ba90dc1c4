#include "console.h"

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

Progress::Progress(const Console& console, std::string verb)
    : enabled_(!console.quiet && stderrIsTerminal()), verb_(std::move(verb)) {}

Progress::~Progress() {
    if (drawn_) std::fprintf(stderr, "\r%*s\r", static_cast<int>(verb_.size() + 24), "");
}

void Progress::operator()(size_t done, size_t total) {
    if (!enabled_ || total == 0) return;
    // Redraw at most about two hundred times per run.
    size_t step = total / 200 + 1;
    if (done != total && done - lastShown_ < step && drawn_) return;
    lastShown_ = done;
    drawn_ = true;
    std::fprintf(stderr, "\r%s %llu/%llu", verb_.c_str(), static_cast<unsigned long long>(done),
                 static_cast<unsigned long long>(total));
    std::fflush(stderr);
}

}  // namespace pwcli

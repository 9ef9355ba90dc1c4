#include "interrupts.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "console.h"
#include "live_temps.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace pwcli {

namespace {
void say(const char* text) {
    size_t n = 0;
    while (text[n]) ++n;
#if defined(_WIN32)
    (void)_write(2, text, static_cast<unsigned>(n));
#else
    (void)!write(2, text, n);
#endif
}

void removeTempsAndExit(int sig) {
    for (size_t i = 0; i < pw::kLiveTempSlots; ++i)
        if (const char* path = pw::liveTempAt(i)) {
#if defined(_WIN32)
            std::remove(path);
#else
            unlink(path);
#endif
        }
    // Only what a signal handler may do: write(2), no allocation.
    if (progressLineOpen()) say("\n");
    say(pw::anyOutputCommitted()
            ? "packwright: interrupted; what was finished is kept, nothing half-written is left\n"
            : "packwright: interrupted; nothing was changed\n");
    std::_Exit(128 + sig);
}

extern "C" void onInterrupt(int sig) { pw::interruptArrived(sig); }
}  // namespace

void installInterruptHandlers() {
    pw::setInterruptAction(removeTempsAndExit);
#if defined(_WIN32)
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
#else
    struct sigaction sa = {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    // One handler at a time: a second signal waits until the first is done.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&sa.sa_mask, sig);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored by whoever started us (nohup, a background job)
        // stays ignored.
        struct sigaction was = {};
        if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
        sigaction(sig, &sa, nullptr);
    }
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace pwcli

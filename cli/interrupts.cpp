#include "interrupts.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "live_temps.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace pwcli {

namespace {
void removeTempsAndExit(int sig) {
    for (size_t i = 0; i < pw::kLiveTempSlots; ++i)
        if (const char* path = pw::liveTempAt(i)) {
#if defined(_WIN32)
            std::remove(path);
#else
            unlink(path);
#endif
        }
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

// The temporary files being written right now, kept where an interrupt
// handler can find them without allocating or locking: a run stopped by
// Ctrl+C, a hang-up or a kill request removes them before it exits.
#pragma once

#include <cstddef>
#include <string>

namespace pw {

// A run writes one or two outputs at a time (an archive and its listing).
constexpr size_t kLiveTempSlots = 8;
constexpr size_t kLiveTempPathBytes = 4096;

// Best effort: a path that does not fit, or a ninth file, is not kept, and
// the stale-file sweep of a later run removes what an interrupt left.
void noteLiveTemp(const std::string& path);
void dropLiveTemp(const std::string& path);

// Counts outputs put in place under their real names during this run, so an
// interrupt can say whether anything was changed. Safe to read from a signal
// handler.
void noteCommittedOutput();
bool anyOutputCommitted();

// The path in `slot`, or nullptr. Safe to call from a signal handler.
const char* liveTempAt(size_t slot);

// How the program ends on an interrupt (removing the live temporaries and
// exiting); set once by the command line.
using InterruptAction = void (*)(int sig);
void setInterruptAction(InterruptAction action);

// For the signal handler: runs the action now, or, while a HoldInterrupts
// lives, once the last one ends.
void interruptArrived(int sig);

// Renames that belong together (an archive and then its listing) are not cut
// apart by an interrupt: one that arrives between them waits for both.
class HoldInterrupts {
public:
    HoldInterrupts();
    ~HoldInterrupts();
    HoldInterrupts(const HoldInterrupts&) = delete;
    HoldInterrupts& operator=(const HoldInterrupts&) = delete;
};

}  // namespace pw

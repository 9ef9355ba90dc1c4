/*
 * Keeps the live temporary paths, a commit count and the interrupt action in static storage behind
 * lock-free atomics, so a signal handler reads them without allocating or locking.
 * interruptArrived runs the action at once or, while any HoldInterrupts lives, parks the signal
 * for the last holder's destructor to replay.
 */
#include "live_temps.h"

#include <atomic>
#include <cstring>

namespace pw {

namespace {
char paths[kLiveTempSlots][kLiveTempPathBytes];
// Set only once the slot's path is complete, cleared before it changes.
std::atomic<bool> inUse[kLiveTempSlots];
static_assert(std::atomic<bool>::is_always_lock_free);

std::atomic<InterruptAction> action{nullptr};
std::atomic<int> holds{0};
std::atomic<int> pending{0};
std::atomic<int> committed{0};
static_assert(std::atomic<int>::is_always_lock_free);
}  // namespace

void noteCommittedOutput() { committed.fetch_add(1); }
bool anyOutputCommitted() { return committed.load() != 0; }

void noteLiveTemp(const std::string& path) {
    // The copy needs size + 1 bytes for the terminator, so a path of kLiveTempPathBytes bytes or
    // more is not kept.
    if (path.size() >= kLiveTempPathBytes) return;
    for (size_t i = 0; i < kLiveTempSlots; ++i) {
        if (inUse[i].load()) continue;
        std::memcpy(paths[i], path.c_str(), path.size() + 1);
        inUse[i].store(true);
        return;
    }
}

void dropLiveTemp(const std::string& path) {
    for (size_t i = 0; i < kLiveTempSlots; ++i)
        if (inUse[i].load() && path == paths[i]) {
            inUse[i].store(false);
            return;
        }
}

const char* liveTempAt(size_t slot) {
    return slot < kLiveTempSlots && inUse[slot].load() ? paths[slot] : nullptr;
}

void setInterruptAction(InterruptAction a) { action.store(a); }

void interruptArrived(int sig) {
    if (holds.load() > 0) {
        pending.store(sig);
        return;
    }
    if (InterruptAction a = action.load()) a(sig);
}

HoldInterrupts::HoldInterrupts() { holds.fetch_add(1); }

HoldInterrupts::~HoldInterrupts() {
    // fetch_sub returns the old count, so 1 means this was the last hold; the parked signal is
    // cleared, then replayed.
    if (holds.fetch_sub(1) == 1)
        if (int sig = pending.exchange(0)) interruptArrived(sig);
}

}  // namespace pw

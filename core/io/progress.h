// How long work reports how far it has come: called after each item with
// the number done and the total. Work that can be stopped part way also
// takes a CancelFlag, set from another thread, and checks it between items.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace pw {

using ProgressFn = std::function<void(size_t done, size_t total)>;

// Asked once, seen by the work at its next check; it then stops and leaves
// nothing half-written. Failures for this reason carry kCancelledCode.
class CancelFlag {
public:
    void request() { asked_.store(true, std::memory_order_relaxed); }
    bool requested() const { return asked_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> asked_{false};
};

inline constexpr const char* kCancelledCode = "cancelled";

inline bool cancelRequested(const CancelFlag* flag) { return flag && flag->requested(); }

}  // namespace pw

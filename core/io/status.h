// The small result that core operations hand back instead of throwing: empty
// means success, otherwise a reason fit to show a user and, where callers may
// branch on the kind of failure, a stable code ("read-failed") that does not
// change with the wording.
#pragma once

#include <string>
#include <utility>

namespace pw {

struct Status {
    std::string why;
    std::string code;  // empty when the failure has no stable code

    bool ok() const { return why.empty(); }
    static Status success() { return {}; }
    static Status failure(std::string why, std::string code = {}) {
        return Status{std::move(why), std::move(code)};
    }
};

// What an operation made, or why it made nothing: instead of an
// out-parameter beside a Status or a bool.
template <class T>
struct Result {
    T value{};
    Status status;

    bool ok() const { return status.ok(); }
    static Result of(T v) { return Result{std::move(v), {}}; }
    static Result failure(std::string why, std::string code = {}) {
        return Result{T{}, Status::failure(std::move(why), std::move(code))};
    }
};

}  // namespace pw

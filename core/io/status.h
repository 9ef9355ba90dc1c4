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

    Result() = default;
    Result(T v) : value(std::move(v)) {}
    // A failed Status passes straight through, as `return s;`.
    Result(Status s) : status(std::move(s)) {}

    bool ok() const { return status.ok(); }
    static Result of(T v) { return Result(std::move(v)); }
    static Result failure(std::string why, std::string code = {}) {
        return Result(Status::failure(std::move(why), std::move(code)));
    }
};

// Why a conversion was not made: what the input is, why that will not do,
// what to do about it, and a stable code for callers that branch on it.
struct Refusal {
    std::string what;    // "24-bit PCM", "MP3 audio (format tag 0x0055)"
    std::string why;     // "the game plays 8- or 16-bit PCM"; empty when `what` says it all
    std::string remedy;  // "decode it to PCM first"; empty when there is none to give
    std::string code;    // e.g. "not-encodable"; empty when no caller branches on it

    bool refused() const { return !what.empty() || !why.empty(); }
    // "what; why", the refusal as one phrase.
    std::string text() const {
        if (what.empty() || why.empty()) return what + why;
        return what + "; " + why;
    }
};

}  // namespace pw

// One thing wrong with an input, as the readers and checkers report it: a
// short code that scripts and tests can match, and a line for a person.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pw {

struct Problem {
    std::string code;     // e.g. "overlap", "bad-cau-magic"; stable across releases
    std::string message;  // one line, naming the entry or offset concerned
    // The archive index itself cannot be trusted, so nothing should be listed
    // or extracted from it.
    bool breaksIndex = false;
    // How many problems this line stands for: more than one on the line that
    // counts those of its code not shown one by one.
    uint64_t count = 1;
    // Something the game accepts, worth knowing: no fault of the input. A
    // code is a note's or a problem's, never both.
    bool note = false;
};

using Problems = std::vector<Problem>;

// Problems kept one by one per code; a hostile archive of millions of bad
// entries then costs what a hundred do.
constexpr uint64_t kProblemsPerCode = 100;

// Collects problems with at most kProblemsPerCode of each code, counting the
// rest; a message is built only for a problem that is kept.
class ProblemLog {
public:
    template <class Message>
    void add(const std::string& code, Message&& message, bool breaksIndex = false) {
        keep(code, message, breaksIndex, false);
    }
    template <class Message>
    void addNote(const std::string& code, Message&& message) {
        keep(code, message, false, true);
    }
    // A problem of another log; its line for those not shown adds their count.
    void add(Problem p) {
        if (p.count > 1) {
            Tally& t = tally_[p.code];
            if (t.seen == 0) order_.push_back(p.code);
            t.seen += p.count;
            t.breaks = t.breaks || p.breaksIndex;
            t.note = p.note;
            anyBreaks_ = anyBreaks_ || p.breaksIndex;
            return;
        }
        keep(
            p.code, [&p] { return std::move(p.message); }, p.breaksIndex, p.note);
    }
    bool breaksIndex() const { return anyBreaks_; }
    // The kept problems in the order found, then one line per code with more.
    Problems take() {
        for (const std::string& code : order_)
            if (const Tally& t = tally_[code]; t.seen > kProblemsPerCode) {
                const uint64_t more = t.seen - kProblemsPerCode;
                kept_.push_back({code, std::to_string(more) + " more of these not shown", t.breaks,
                                 more, t.note});
            }
        tally_.clear();
        order_.clear();
        return std::move(kept_);
    }

private:
    struct Tally {
        uint64_t seen = 0;
        bool breaks = false;
        bool note = false;
    };
    template <class Message>
    void keep(const std::string& code, Message&& message, bool breaksIndex, bool note) {
        Tally& t = tally_[code];
        if (++t.seen == 1) order_.push_back(code);
        t.breaks = t.breaks || breaksIndex;
        t.note = note;
        anyBreaks_ = anyBreaks_ || breaksIndex;
        if (t.seen <= kProblemsPerCode) kept_.push_back({code, message(), breaksIndex, 1, note});
    }
    Problems kept_;
    std::unordered_map<std::string, Tally> tally_;
    std::vector<std::string> order_;  // codes as first seen
    bool anyBreaks_ = false;
};

// The number of problems `ps` stands for, counted lines included; notes
// are counted apart.
inline uint64_t problemCount(const Problems& ps) {
    uint64_t n = 0;
    for (const Problem& p : ps) n += p.note ? 0 : p.count;
    return n;
}
inline uint64_t noteCount(const Problems& ps) {
    uint64_t n = 0;
    for (const Problem& p : ps) n += p.note ? p.count : 0;
    return n;
}

inline bool hasProblem(const Problems& ps, const std::string& code) {
    for (const Problem& p : ps)
        if (p.code == code) return true;
    return false;
}

}  // namespace pw

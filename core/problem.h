// One thing wrong with an input, as the readers and checkers report it: a
// short code that scripts and tests can match, and a line for a person.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pw {

struct Problem {
    std::string code;     // e.g. "overlap", "bad-cau-magic"; stable across releases
    std::string message;  // one line, naming the entry or offset concerned
    // The archive index itself cannot be trusted, so nothing should be listed
    // or extracted from it.
    bool breaksIndex = false;
};

using Problems = std::vector<Problem>;

inline bool hasProblem(const Problems& ps, const std::string& code) {
    for (const Problem& p : ps)
        if (p.code == code) return true;
    return false;
}

}  // namespace pw

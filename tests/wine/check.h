// A tally of checks for the driver: each failure is printed as it happens and
// the run's exit code says whether any failed.
#pragma once

#include <cstdio>
#include <string>

namespace drv {

struct Tally {
    int passed = 0;
    int failed = 0;
};

inline Tally& tally() {
    static Tally t;
    return t;
}

inline bool check(bool ok, const std::string& what) {
    if (ok) {
        ++tally().passed;
    } else {
        ++tally().failed;
        std::printf("FAIL: %s\n", what.c_str());
        std::fflush(stdout);
    }
    return ok;
}

inline bool checkEq(const std::string& actual, const std::string& expected,
                    const std::string& what) {
    return check(actual == expected, what + ": got \"" + actual + "\", want \"" + expected + "\"");
}

inline bool checkEq(long long actual, long long expected, const std::string& what) {
    return check(actual == expected,
                 what + ": got " + std::to_string(actual) + ", want " + std::to_string(expected));
}

inline void section(const char* name) {
    std::printf("-- %s\n", name);
    std::fflush(stdout);
}

}  // namespace drv

// The small result that core operations hand back instead of throwing: empty
// means success, otherwise a reason fit to show a user.
#pragma once

#include <string>
#include <utility>

namespace pw {

struct Status {
    std::string error;

    bool ok() const { return error.empty(); }
    static Status success() { return {}; }
    static Status failure(std::string why) { return Status{std::move(why)}; }
};

}  // namespace pw

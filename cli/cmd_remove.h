// The remove subcommand: its options, filled in by setupRemove in
// commands.cpp, and the run function that does the work.
#pragma once

#include <string>
#include <vector>

#include "console.h"

namespace pwcli {

struct RemoveOptions {
    std::string archive;
    std::vector<std::string> entries;  // names or ids
    // Also ids that a collision record plays, which then plays nothing.
    bool force = false;
};
int runRemove(const RemoveOptions& opt, const Console& console);

}  // namespace pwcli

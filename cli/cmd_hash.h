// The hash subcommand: its options, filled in by setupHash in commands.cpp,
// and the run function that does the work.
#pragma once

#include <string>
#include <vector>

#include "console.h"

namespace pwcli {

struct HashOptions {
    std::vector<std::string> names;
};
int runHash(const HashOptions& opt, const Console& console);

}  // namespace pwcli

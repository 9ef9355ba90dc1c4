// The alias subcommand: its options, filled in by setupAlias in commands.cpp,
// and the run function that does the work.
#pragma once

#include <string>
#include <vector>

#include "console.h"

namespace pwcli {

struct AliasOptions {
    std::string archive;
    std::string existing;            // name or id of the sound to share
    std::vector<std::string> names;  // new sample names, or ids
};
int runAlias(const AliasOptions& opt, const Console& console);

}  // namespace pwcli

// The alias subcommand: its options, the setup that declares them and its help
// on the subcommand, and the run function that does the work.
#pragma once

#include <string>
#include <vector>

#include "console.h"

namespace CLI {
class App;
}

namespace pwcli {

struct AliasOptions {
    std::string archive;
    std::string existing;            // name or id of the sound to share
    std::vector<std::string> names;  // new sample names, or ids
};
void setupAlias(CLI::App& cmd, AliasOptions& opt);
int runAlias(const AliasOptions& opt, const Console& console);

}  // namespace pwcli

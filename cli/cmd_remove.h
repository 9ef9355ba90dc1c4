// The remove subcommand: its options, the setup that declares them and its help
// on the subcommand, and the run function that does the work.
#pragma once

#include <string>
#include <vector>

#include "console.h"

namespace CLI {
class App;
}

namespace pwcli {

struct RemoveOptions {
    std::string archive;
    std::vector<std::string> entries;  // names or ids
    // Also ids that a collision record plays, which then plays nothing.
    bool force = false;
};
void setupRemove(CLI::App& cmd, RemoveOptions& opt);
int runRemove(const RemoveOptions& opt, const Console& console);

}  // namespace pwcli

// The list subcommand: its options, the setup that declares them and its help
// on the subcommand, and the run function that does the work.
#pragma once

#include <string>

#include "console.h"

namespace CLI {
class App;
}

namespace pwcli {

struct ListOptions {
    std::string archive;
    std::string names;
    bool json = false;
    bool collisions = false;  // the collision records instead of the identifiers
};
void setupList(CLI::App& cmd, ListOptions& opt);
int runList(const ListOptions& opt, const Console& console);

}  // namespace pwcli

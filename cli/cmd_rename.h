// The rename subcommand: its options, the setup that declares them and its help
// on the subcommand, and the run function that does the work.
#pragma once

#include <string>

#include "console.h"

namespace CLI {
class App;
}

namespace pwcli {

struct RenameOptions {
    std::string archive;
    std::string from;  // name or id
    std::string to;    // new sample name, or an id
};
void setupRename(CLI::App& cmd, RenameOptions& opt);
int runRename(const RenameOptions& opt, const Console& console);

}  // namespace pwcli

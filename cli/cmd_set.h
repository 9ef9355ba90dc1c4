// The set subcommand: its options, the setup that declares them and its help
// on the subcommand, and the run function that does the work.
#pragma once

#include <string>
#include <vector>

#include "archive_edit.h"
#include "console.h"

namespace CLI {
class App;
}

namespace pwcli {

struct SetOptions {
    std::string archive;
    std::vector<std::string> entries;  // names or ids
    VocalOptions vocal;                // at least one of the two
};
void setupSet(CLI::App& cmd, SetOptions& opt);
int runSet(const SetOptions& opt, const Console& console);

}  // namespace pwcli

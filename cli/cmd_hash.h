// The hash subcommand: its options, the setup that declares them and its help
// on the subcommand, and the run function that does the work.
#pragma once

#include <string>
#include <vector>

#include "console.h"

namespace CLI {
class App;
}

namespace pwcli {

struct HashOptions {
    std::vector<std::string> names;
};
void setupHash(CLI::App& cmd, HashOptions& opt);
int runHash(const HashOptions& opt, const Console& console);

}  // namespace pwcli

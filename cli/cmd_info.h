// The info subcommand: its options, the setup that declares them and its help
// on the subcommand, and the run function that does the work.
#pragma once

#include <string>

#include "console.h"

namespace CLI {
class App;
}

namespace pwcli {

struct InfoOptions {
    std::string file;
    bool json = false;
};
void setupInfo(CLI::App& cmd, InfoOptions& opt);
int runInfo(const InfoOptions& opt, const Console& console);

}  // namespace pwcli

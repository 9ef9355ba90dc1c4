// The pack subcommand: its options, the setup that declares them and its help
// on the subcommand, and the run function that does the work.
#pragma once

#include <string>

#include "console.h"

namespace CLI {
class App;
}

namespace pwcli {

struct PackOptions {
    std::string dir;
    std::string name;
    std::string out;
    std::string placeholder;
};
void setupPack(CLI::App& cmd, PackOptions& opt);
int runPack(const PackOptions& opt, const Console& console);

}  // namespace pwcli

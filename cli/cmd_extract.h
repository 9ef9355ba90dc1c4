// The extract subcommand: its options, the setup that declares them and its help
// on the subcommand, and the run function that does the work.
#pragma once

#include <string>
#include <vector>

#include "console.h"

namespace CLI {
class App;
}

namespace pwcli {

struct ExtractOptions {
    std::string archive;
    std::vector<std::string> entries;  // names or ids; none means all
    std::string dir = ".";             // "-": standard output
    std::string names;
    bool force = false;
    bool placeholder = false;
    bool wav = false;
};
void setupExtract(CLI::App& cmd, ExtractOptions& opt);
int runExtract(const ExtractOptions& opt, const Console& console);

}  // namespace pwcli

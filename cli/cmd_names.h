// The names subcommand: its options, the setup that declares them and its help
// on the subcommand, and the run function that does the work.
#pragma once

#include <string>
#include <vector>

#include "console.h"
#include "name_scan.h"

namespace CLI {
class App;
}

namespace pwcli {

struct NamesOptions {
    std::string archive;
    std::vector<std::string> sources;
    std::string out;  // default: the listing beside the archive
    size_t minRun = pw::kDefaultMinRun;
    bool force = false;
};
void setupNames(CLI::App& cmd, NamesOptions& opt);
int runNames(const NamesOptions& opt, const Console& console);

}  // namespace pwcli

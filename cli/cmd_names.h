// The names subcommand: its options, filled in by setupNames in commands.cpp,
// and the run function that does the work.
#pragma once

#include <string>
#include <vector>

#include "console.h"
#include "name_scan.h"

namespace pwcli {

struct NamesOptions {
    std::string archive;
    std::vector<std::string> sources;
    std::string out;  // default: the listing beside the archive
    size_t minRun = pw::kDefaultMinRun;
    bool force = false;
};
int runNames(const NamesOptions& opt, const Console& console);

}  // namespace pwcli

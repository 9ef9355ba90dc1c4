// The extract subcommand: its options, filled in by setupExtract in commands.cpp,
// and the run function that does the work.
#pragma once

#include <string>
#include <vector>

#include "console.h"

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
int runExtract(const ExtractOptions& opt, const Console& console);

}  // namespace pwcli

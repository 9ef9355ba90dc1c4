// The extract subcommand: its options, filled in by setupExtract in commands.cpp,
// and the run function that does the work.
#pragma once

#include <string>

#include "console.h"

namespace pwcli {

struct ExtractOptions {
    std::string archive;
    std::string dir = ".";
    std::string names;
    bool force = false;
};
int runExtract(const ExtractOptions& opt, const Console& console);

}  // namespace pwcli

// The info subcommand: its options, filled in by setupInfo in commands.cpp,
// and the run function that does the work.
#pragma once

#include <string>

#include "console.h"

namespace pwcli {

struct InfoOptions {
    std::string file;
    bool json = false;
};
int runInfo(const InfoOptions& opt, const Console& console);

}  // namespace pwcli

// The pack subcommand: its options, filled in by setupPack in commands.cpp,
// and the run function that does the work.
#pragma once

#include <string>

#include "console.h"

namespace pwcli {

struct PackOptions {
    std::string dir;
    std::string name;
    std::string out;
    std::string placeholder;
};
int runPack(const PackOptions& opt, const Console& console);

}  // namespace pwcli

// The list subcommand: its options, filled in by setupList in commands.cpp,
// and the run function that does the work.
#pragma once

#include <string>

#include "console.h"

namespace pwcli {

struct ListOptions {
    std::string archive;
    std::string names;
    bool json = false;
    bool collisions = false;  // the collision records instead of the identifiers
};
int runList(const ListOptions& opt, const Console& console);

}  // namespace pwcli

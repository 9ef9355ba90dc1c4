// The rename subcommand: its options, filled in by setupRename in
// commands.cpp, and the run function that does the work.
#pragma once

#include <string>

#include "console.h"

namespace pwcli {

struct RenameOptions {
    std::string archive;
    std::string from;  // name or id
    std::string to;    // new sample name, or an id
};
int runRename(const RenameOptions& opt, const Console& console);

}  // namespace pwcli

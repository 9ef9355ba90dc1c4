// The set subcommand: its options, filled in by setupSet in commands.cpp, and
// the run function that does the work.
#pragma once

#include <string>
#include <vector>

#include "archive_edit.h"
#include "console.h"

namespace pwcli {

struct SetOptions {
    std::string archive;
    std::vector<std::string> entries;  // names or ids
    VocalOptions vocal;                // at least one of the two
};
int runSet(const SetOptions& opt, const Console& console);

}  // namespace pwcli

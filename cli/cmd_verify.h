// The verify subcommand: its options, filled in by setupVerify in commands.cpp,
// and the run function that does the work.
#pragma once

#include <string>

#include "console.h"

namespace pwcli {

struct VerifyOptions {
    std::string archive;
    bool json = false;
};
int runVerify(const VerifyOptions& opt, const Console& console);

}  // namespace pwcli

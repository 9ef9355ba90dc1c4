// The adpcm subcommand: its options, filled in by setupAdpcm in commands.cpp,
// and the run function that does the work.
#pragma once

#include <string>

#include "console.h"

namespace pwcli {

struct AdpcmOptions {
    std::string wav;
    std::string out;
    bool exact = false;
    bool mono = false;
};
int runAdpcm(const AdpcmOptions& opt, const Console& console);

}  // namespace pwcli

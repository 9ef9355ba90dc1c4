// The dir2caus subcommand: its options, filled in by setupDir2Caus in commands.cpp,
// and the run function that does the work.
#pragma once

#include <string>

#include "console.h"

namespace pwcli {

struct Dir2CausOptions {
    std::string dir;
    bool adpcm = false;
    bool exact = false;  // refuse files the game cannot play as they stand
    bool mono = false;
};
int runDir2Caus(const Dir2CausOptions& opt, const Console& console);

}  // namespace pwcli

// The dir2caus subcommand: its options, the setup that declares them and its help
// on the subcommand, and the run function that does the work.
#pragma once

#include <string>

#include "console.h"
#include "option_groups.h"

namespace CLI {
class App;
}

namespace pwcli {

struct Dir2CausOptions {
    std::string dir;
    bool adpcm = false;
    bool exact = false;  // refuse files the game cannot play as they stand
    bool mono = false;
    unsigned jobs = 0;  // processors for IMA ADPCM; 0 takes all
    ShapeOptions shape;
    bool keepCaptions = false;  // a replaced CAU file's captions go into the new one
};
void setupDir2Caus(CLI::App& cmd, Dir2CausOptions& opt);
int runDir2Caus(const Dir2CausOptions& opt, const Console& console);

}  // namespace pwcli

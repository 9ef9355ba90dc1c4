// The adpcm subcommand: its options, the setup that declares them and its help
// on the subcommand, and the run function that does the work.
#pragma once

#include <string>

#include "console.h"
#include "option_groups.h"

namespace CLI {
class App;
}

namespace pwcli {

struct AdpcmOptions {
    std::string wav;
    std::string out;
    bool exact = false;
    bool mono = false;
    unsigned jobs = 0;  // processors for IMA ADPCM; 0 takes all
    ShapeOptions shape;
};
void setupAdpcm(CLI::App& cmd, AdpcmOptions& opt);
int runAdpcm(const AdpcmOptions& opt, const Console& console);

}  // namespace pwcli

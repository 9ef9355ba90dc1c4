// The loudness subcommand: its options, the setup that declares them and its
// help on the subcommand, and the run function that does the work.
#pragma once

#include <string>
#include <vector>

#include "console.h"

namespace CLI {
class App;
}

namespace pwcli {

struct LoudnessOptions {
    std::vector<std::string> files;
};
void setupLoudness(CLI::App& cmd, LoudnessOptions& opt);
int runLoudness(const LoudnessOptions& opt, const Console& console);

}  // namespace pwcli

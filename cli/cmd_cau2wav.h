// The cau2wav subcommand: its options, the setup that declares them and its help
// on the subcommand, and the run function that does the work.
#pragma once

#include <string>

#include "console.h"

namespace CLI {
class App;
}

namespace pwcli {

struct Cau2WavOptions {
    std::string cau;
    std::string out;
    bool force = false;
};
void setupCau2Wav(CLI::App& cmd, Cau2WavOptions& opt);
int runCau2Wav(const Cau2WavOptions& opt, const Console& console);

}  // namespace pwcli

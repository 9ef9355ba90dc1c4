// The verify subcommand: its options, the setup that declares them and its help
// on the subcommand, and the run function that does the work.
#pragma once

#include <string>

#include "console.h"

namespace CLI {
class App;
}

namespace pwcli {

struct VerifyOptions {
    std::string archive;
    bool json = false;
};
void setupVerify(CLI::App& cmd, VerifyOptions& opt);
int runVerify(const VerifyOptions& opt, const Console& console);

}  // namespace pwcli

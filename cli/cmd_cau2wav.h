// The cau2wav subcommand: its options, filled in by setupCau2Wav in commands.cpp,
// and the run function that does the work.
#pragma once

#include <string>

#include "console.h"

namespace pwcli {

struct Cau2WavOptions {
    std::string cau;
    std::string out;
    bool force = false;
};
int runCau2Wav(const Cau2WavOptions& opt, const Console& console);

}  // namespace pwcli

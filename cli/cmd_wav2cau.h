// The wav2cau subcommand: its options, filled in by setupWav2Cau in commands.cpp,
// and the run function that does the work.
#pragma once

#include <string>
#include <vector>

#include "console.h"

namespace pwcli {

struct Wav2CauOptions {
    std::vector<std::string> wavs;
    std::string caption;
    std::string captionFile;
    std::string out;
    bool adpcm = false;
};
int runWav2Cau(const Wav2CauOptions& opt, const Console& console);

}  // namespace pwcli

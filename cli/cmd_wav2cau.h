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
    bool exact = false;  // refuse files the game cannot play as they stand
    bool mono = false;
};
int runWav2Cau(const Wav2CauOptions& opt, const Console& console);

// The caption text of --caption TEXT or --caption-file FILE, for every
// command that converts; false after a message when FILE cannot be read.
bool captionFromOptions(const std::string& caption, const std::string& captionFile,
                        const Console& console, std::string& text);

}  // namespace pwcli

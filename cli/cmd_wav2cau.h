// The wav2cau subcommand: its options, the setup that declares them and its help
// on the subcommand, and the run function that does the work.
#pragma once

#include <string>
#include <vector>

#include "console.h"
#include "convert.h"
#include "option_groups.h"

namespace CLI {
class App;
}

namespace pwcli {

// The caption options of every command that converts, declared on it by
// addCaptionOptions (option_groups.h).
struct CaptionOptions {
    std::string caption;
    std::string captionFile;   // "-" reads stdin
    bool ascii = false;        // map typographic characters to ASCII
    std::string captionTimes;  // "T1,T2,..." in seconds
    bool captionFit = false;   // spread the lines over the sound
};

// The caption as it will be stored (normalised, every line one the game can
// show) and its timing. Otherwise, after a message, kExitFailed for text that
// cannot be read or shown (naming the file, line, column and character) or
// kExitUsage for timing options that do not fit; `command` starts those.
int loadCaption(const CaptionOptions& opt, const std::string& command, const Console& console,
                std::string& caption, pw::CaptionTiming& timing);

struct Wav2CauOptions {
    std::vector<std::string> wavs;
    CaptionOptions captions;
    std::string out;  // "-" writes stdout
    bool adpcm = false;
    bool exact = false;  // refuse files the game cannot play as they stand
    bool mono = false;
    unsigned jobs = 0;  // processors for IMA ADPCM; 0 takes all
    ShapeOptions shape;
};
void setupWav2Cau(CLI::App& cmd, Wav2CauOptions& opt);
int runWav2Cau(const Wav2CauOptions& opt, const Console& console);

}  // namespace pwcli

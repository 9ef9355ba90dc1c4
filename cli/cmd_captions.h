// The captions subcommand: its options, the setup that declares them and its
// help on the subcommand, and the run function that does the work.
#pragma once

#include <string>

#include "console.h"

namespace CLI {
class App;
}

namespace pwcli {

struct CaptionsOptions {
    std::string input;  // a TPA archive or one CAU file
    // Export: the caption sheet's file, "-" for stdout; --all adds an empty
    // block for each sound without captions.
    std::string out = "-";
    bool all = false;
    // Export as one SubRip file per captioned sound into this folder, with
    // the sound as a WAV file beside each when `wav`; `force` overwrites.
    std::string srt;
    bool wav = false;
    bool force = false;
    // Apply a caption sheet ("-": stdin), or a folder of SubRip files.
    std::string apply;
    bool round = false;  // round times to fifths of a second
    bool ascii = false;  // fold typographic characters, as wav2cau does
    int codepage = 0;    // 1251 or 1252: text past ASCII in that code page
    // Report what keeps captions from being read; exit 1 when any is found.
    bool check = false;
    double cps = 20;  // characters a second a reader keeps up with
};
void setupCaptions(CLI::App& cmd, CaptionsOptions& opt);
int runCaptions(const CaptionsOptions& opt, const Console& console);

}  // namespace pwcli

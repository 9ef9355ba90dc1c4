// The add subcommand: its options, the setup that declares them and its help
// on the subcommand, and the run function that does the work.
#pragma once

#include <string>
#include <vector>

#include "archive_edit.h"
#include "cmd_wav2cau.h"
#include "console.h"
#include "option_groups.h"

namespace CLI {
class App;
}

namespace pwcli {

struct AddOptions {
    std::string archive;
    std::vector<std::string> files;
    bool replace = false;
    // The floats of new and replaced ids; a replaced id keeps its own unless given.
    VocalOptions vocal;
    // For WAV files, as wav2cau takes them.
    CaptionOptions captions;
    bool adpcm = false;
    bool exact = false;
    bool mono = false;
    unsigned jobs = 0;  // processors for IMA ADPCM; 0 takes all
    ShapeOptions shape;
};
void setupAdd(CLI::App& cmd, AddOptions& opt);
int runAdd(const AddOptions& opt, const Console& console);

}  // namespace pwcli

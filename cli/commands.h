// Each subcommand: an options struct, a setup function that declares its
// options on the app, and a run function that calls the core.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "console.h"

namespace pwcli {

struct Wav2CauOptions {
    std::vector<std::string> wavs;
    std::string caption;
    std::string captionFile;
    std::string out;
};
CLI::App* setupWav2Cau(CLI::App& app, Wav2CauOptions& opt);
int runWav2Cau(const Wav2CauOptions& opt, const Console& console);

struct Dir2CausOptions {
    std::string dir;
};
CLI::App* setupDir2Caus(CLI::App& app, Dir2CausOptions& opt);
int runDir2Caus(const Dir2CausOptions& opt, const Console& console);

struct PackOptions {
    std::string dir;
    std::string name;
    std::string placeholder;
};
CLI::App* setupPack(CLI::App& app, PackOptions& opt);
int runPack(const PackOptions& opt, const Console& console);

}  // namespace pwcli
